#include "assets/keystream.h"

#include <cstring>

#include "assets/keystream_constants.h"

namespace bpf {

using namespace constants;

namespace {
// Code page 1251, bytes 0x80..0xBF (0 = no character); 0xC0..0xFF are
// U+0410..U+044F in order.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char ToCp1251Byte(char16_t u) {
  if (u < 0x80) return static_cast<char>(u);
  if (u >= 0x0410 && u <= 0x044F) return static_cast<char>(0xC0 + (u - 0x0410));
  for (int i = 0; i < 64; ++i) {
    if (kCp1251High[i] == u) return static_cast<char>(0x80 + i);
  }
  return '?';
}
}  // namespace

QByteArray ToCp1251(const QString& s) {
  QByteArray out;
  out.reserve(s.size());
  for (QChar c : s) out.append(ToCp1251Byte(c.unicode()));  // surrogates become '?'
  return out;
}

QString PictureFileName(const QString& path) {
  qsizetype cut = -1;
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    const QChar c = path.at(i);
    if (c == u'/' || c == u'\\' || c == u':') {
      cut = i;
      break;
    }
  }
  return path.mid(cut + 1);
}

uint16_t PictureFileSeedBytes(std::string_view nameBytes, uint16_t key) {
  uint16_t c = static_cast<uint16_t>(key ^ kNameMask);
  for (char ch : nameBytes) {
    uint8_t b = static_cast<uint8_t>(ch);
    if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 'a' + 'A');
    for (int k = 0; k < 8; ++k) {
      if ((b ^ c) & 1u)
        c = static_cast<uint16_t>((c >> 1) ^ kCrcPolynomial);
      else
        c = static_cast<uint16_t>(c >> 1);
      b = static_cast<uint8_t>(b >> 1);
    }
  }
  return static_cast<uint16_t>(c ^ kSeedMask);
}

uint16_t PictureFileSeed(const QString& path, uint16_t key) {
  const QByteArray name = ToCp1251(PictureFileName(path));
  return PictureFileSeedBytes(std::string_view(name.constData(), name.size()), key);
}

Signature KindSignature(SignatureKind kind) {
  const bool png = kind == SignatureKind::Png;
  const auto& stored = png ? kPngSignatureStored : kBmpSignatureStored;
  Generator g(png ? kPngSignatureSeed : kBmpSignatureSeed);
  Signature out{};
  for (std::size_t i = 0; i < kSignatureSize; ++i) out[i] = static_cast<uint8_t>(stored[i] ^ g.NextByte());
  return out;
}

namespace {
// The generator's step taken k times at once: s -> a * s + c.
struct Jump {
  uint32_t a = 1, c = 0;
};
constexpr Jump JumpOf(int k) {
  Jump j;
  for (int i = 0; i < k; ++i) j = {j.a * kMultiplier, j.c * kMultiplier + kIncrement};
  return j;
}
constexpr std::size_t kLanes = 8;
constexpr Jump kJump = JumpOf(static_cast<int>(kLanes));
}  // namespace

namespace {
// dst[i] = src[i] ^ keystream byte i. dst may equal src or lie below it in
// the same block (each byte is read before anything above it is written).
void XorKeystreamTo(uint8_t* dst, const uint8_t* src, std::size_t n, Generator& g) {
  uint32_t s = g.State();
  std::size_t i = 0;
  if (n >= 2 * kLanes) {
    // Eight interleaved copies of the sequence, each kLanes steps apart,
    // so that the multiplications do not wait on one another. The bytes
    // are the same as those of the plain loop below.
    uint32_t lane[kLanes];
    for (std::size_t k = 0; k < kLanes; ++k) lane[k] = s = Step(s);
    for (; i + kLanes <= n; i += kLanes) {
      s = lane[kLanes - 1];  // the last state used so far
      uint8_t b[kLanes];
      for (std::size_t k = 0; k < kLanes; ++k) {
        b[k] = static_cast<uint8_t>(src[i + k] ^ DrawByte(lane[k]));
        lane[k] = lane[k] * kJump.a + kJump.c;
      }
      std::memcpy(dst + i, b, kLanes);
    }
  }
  for (; i < n; ++i) {
    s = Step(s);
    dst[i] = static_cast<uint8_t>(src[i] ^ DrawByte(s));
  }
  g.Seed(s);
}
}  // namespace

void XorKeystream(uint8_t* data, std::size_t n, Generator& g) { XorKeystreamTo(data, data, n, g); }

void DescrambleInPlace(QByteArray& block, Generator& g) {
  const std::size_t total = static_cast<std::size_t>(block.size());
  if (total < kSignatureSize) return;
  uint8_t* p = reinterpret_cast<uint8_t*>(block.data());
  // Each piece is descrambled and written 7 bytes earlier in one pass,
  // over bytes already consumed; the keystream runs on across pieces.
  for (std::size_t off = kSignatureSize; off < total; off += kDescramblePiece) {
    const std::size_t n = std::min(kDescramblePiece, total - off);
    XorKeystreamTo(p + off - kSignatureSize, p + off, n, g);
  }
  block.truncate(static_cast<qsizetype>(total - kSignatureSize));
}

QByteArray ScramblePictureFile(const QByteArray& plainBody, SignatureKind kind, const QString& fileName, uint16_t key) {
  const Signature sig = KindSignature(kind);
  QByteArray out;
  out.reserve(static_cast<qsizetype>(kSignatureSize) + plainBody.size());
  out.append(reinterpret_cast<const char*>(sig.data()), static_cast<qsizetype>(sig.size()));
  out.append(plainBody);
  Generator g(PictureFileSeed(fileName, key));
  XorKeystream(reinterpret_cast<uint8_t*>(out.data()) + kSignatureSize, static_cast<std::size_t>(plainBody.size()), g);
  return out;
}

}  // namespace bpf
