// The keystream of picture files: generator, seeds from names, signatures,
// and the in-place descrambling. Expected numbers were worked out by hand
// (and with an independent script), not taken from this code.
#include <gtest/gtest.h>
#include <QString>

#include <numeric>
#include <vector>

#include "assets/keystream.h"
#include "assets/keystream_constants.h"

using namespace bpf;

namespace {

std::vector<int> Draws(uint32_t seed, int n) {
  Generator g(seed);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(g.NextByte());
  return out;
}

TEST(Keystream, GeneratorDrawsAreTheUpperHalfOfTheProduct) {
  // From 0: s = 1 gives 255 >> 32 = 0; s = 134775814 gives
  // 34367832570 >> 32 = 8.
  EXPECT_EQ(Draws(0, 5), (std::vector<int>{0, 8, 219, 51, 69}));
  EXPECT_EQ(Draws(0x1234, 5), (std::vector<int>{58, 73, 102, 252, 94}));
  // Range 255 never yields 255, whatever the state.
  Generator g(0xFFFFFFFFu);
  for (int i = 0; i < 100000; ++i) ASSERT_LT(g.NextByte(), 255);
}

TEST(Keystream, NameRegisterIsTheCrc16ArcUpdate) {
  // Started from zero (key = name mask) and without the seed mask, the
  // register gives the CRC-16/ARC check value of "123456789".
  const uint16_t c = PictureFileSeedBytes("123456789", constants::kNameMask) ^ constants::kSeedMask;
  EXPECT_EQ(c, 0xBB3D);
  // No name: the masked key alone.
  EXPECT_EQ(PictureFileSeedBytes("", 0x5B1D), 0x5B1D ^ 0xC3A7 ^ 0x2E69);
}

TEST(Keystream, SeedsOfNames) {
  struct Case {
    const char* path;
    uint16_t seed;
  } cases[] = {
      {"A", 0xADB0},
      {"a", 0xADB0},
      {"BtnRetry.BPF", 0x5A5A},
      {"btnretry.bpf", 0x5A5A},  // ASCII letters fold to upper case
      {"BTNRETRY.BPF", 0x5A5A},
      {"/opt/brimvale/FORM.A/BtnRetry.BPF", 0x5A5A},  // folders do not count
      {"C:\\Brimvale\\FORM.A\\BtnRetry.BPF", 0x5A5A},
      {"C:BtnRetry.BPF", 0x5A5A},
      {"LOGO.BPF", 0x3A0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PictureFileSeed(QString::fromUtf8(c.path), constants::kPictureKey), c.seed);
  }
  EXPECT_EQ(PictureFileSeed("BtnRetry.BPF", 0), 0x5352);
}

TEST(Keystream, CyrillicBytesEnterUnchanged) {
  // Code page 1251: Б is 0xC1, б is 0xE1; neither is folded.
  EXPECT_EQ(ToCp1251(QString::fromUtf8("Б")), QByteArray("\xC1"));
  EXPECT_EQ(ToCp1251(QString::fromUtf8("б")), QByteArray("\xE1"));
  EXPECT_EQ(ToCp1251(QString::fromUtf8("Ёё№ я")), QByteArray("\xA8\xB8\xB9 \xFF"));
  EXPECT_EQ(ToCp1251(QString::fromUtf8("Ω")), QByteArray("?"));  // not in the code page
  EXPECT_EQ(PictureFileSeed(QString::fromUtf8("Б.BPF"), constants::kPictureKey), 0x8AB6);
  EXPECT_EQ(PictureFileSeed(QString::fromUtf8("б.BPF"), constants::kPictureKey), 0x4D37);
  EXPECT_EQ(PictureFileSeedBytes("\xC1.BPF", constants::kPictureKey), 0x8AB6);
}

TEST(Keystream, KeystreamOfAFileName) {
  Generator g(PictureFileSeed("LOGO.BPF", constants::kPictureKey));
  std::vector<int> got;
  for (int i = 0; i < 8; ++i) got.push_back(g.NextByte());
  EXPECT_EQ(got, (std::vector<int>{102, 100, 14, 170, 164, 148, 95, 248}));
}

TEST(Keystream, SignaturesUnmaskToDistinctValues) {
  const Signature png = KindSignature(SignatureKind::Png);
  const Signature bmp = KindSignature(SignatureKind::Bmp);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(png.data()), 7), QByteArray("BvPNG\x1a\n"));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bmp.data()), 7), QByteArray("BvBMP\x1a\n"));
  // Only the masked form is stored.
  EXPECT_NE(constants::kPngSignatureStored, constants::kPngSignaturePlain);
}

TEST(Keystream, BulkXorEqualsDrawingByteByByte) {
  for (std::size_t n : {1, 7, 15, 16, 17, 24, 100, 32775}) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> data(n, 0);
    Generator bulk(0xBEEF), single(0xBEEF);
    XorKeystream(data.data(), n, bulk);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(data[i], single.NextByte()) << i;
    EXPECT_EQ(bulk.State(), single.State());
    // Split runs continue the stream.
    std::vector<uint8_t> split(n, 0);
    Generator g(0xBEEF);
    XorKeystream(split.data(), n / 3, g);
    XorKeystream(split.data() + n / 3, n - n / 3, g);
    EXPECT_EQ(split, data);
  }
}

TEST(Keystream, DescramblingInPiecesEqualsScramblingAtOnce) {
  // Four pieces and a bit: the keystream must run on across pieces.
  for (std::size_t n :
       {std::size_t{0}, std::size_t{1}, kDescramblePiece - 7, kDescramblePiece, 3 * kDescramblePiece + 11}) {
    SCOPED_TRACE(n);
    QByteArray body(static_cast<qsizetype>(n), '\0');
    std::iota(body.begin(), body.end(), char(3));
    const QByteArray file = ScramblePictureFile(body, SignatureKind::Png, "FORM.B/BGRND.BPF", constants::kPictureKey);
    ASSERT_EQ(file.size(), body.size() + 7);
    if (n > 0) {
      EXPECT_NE(file.mid(7), body);
    }
    QByteArray block = file;
    Generator g(PictureFileSeed("BGRND.BPF", constants::kPictureKey));
    DescrambleInPlace(block, g);
    EXPECT_EQ(block, body);
  }
}

}  // namespace
