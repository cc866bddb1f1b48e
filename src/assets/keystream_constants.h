#pragma once
// Every constant of the picture-file keystream, in one place. The program
// and the writer tool share them; changing any of them makes every shipped
// picture file unreadable, so they change only together with a rebuild of
// the program folder.
#include <array>
#include <cstdint>

namespace bpf::constants {

// Generator: s <- s * kMultiplier + kIncrement (mod 2^32).
constexpr uint32_t kMultiplier = 134775813u;
constexpr uint32_t kIncrement = 1u;

// The program-wide picture key, and the masks of the name register and of
// the resulting seed.
constexpr uint16_t kPictureKey = 0x5B1Du;
constexpr uint16_t kNameMask = 0xC3A7u;
constexpr uint16_t kSeedMask = 0x2E69u;

// The reflected CRC-16/ARC polynomial of the name register's update.
constexpr uint16_t kCrcPolynomial = 0xA001u;

// Kind signatures, stored masked: each byte is XORed with successive draws
// of range 255 from the generator seeded with the signature's own seed.
// The plain values are "BvPNG\x1a\n" and "BvBMP\x1a\n".
constexpr uint32_t kPngSignatureSeed = 0x6D2B79F5u;
constexpr uint32_t kBmpSignatureSeed = 0x1F83D9ABu;
constexpr std::array<uint8_t, 7> kPngSignaturePlain = {'B', 'v', 'P', 'N', 'G', 0x1A, 0x0A};
constexpr std::array<uint8_t, 7> kBmpSignaturePlain = {'B', 'v', 'B', 'M', 'P', 0x1A, 0x0A};

constexpr uint32_t Step(uint32_t s) { return s * kMultiplier + kIncrement; }
constexpr uint8_t DrawByte(uint32_t s) { return static_cast<uint8_t>((static_cast<uint64_t>(s) * 255u) >> 32); }
// Masking is done at compile time, so the program's image holds only the
// masked bytes.
constexpr std::array<uint8_t, 7> Mask(std::array<uint8_t, 7> plain, uint32_t seed) {
  std::array<uint8_t, 7> out{};
  uint32_t s = seed;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    s = Step(s);
    out[i] = static_cast<uint8_t>(plain[i] ^ DrawByte(s));
  }
  return out;
}
constexpr std::array<uint8_t, 7> kPngSignatureStored = Mask(kPngSignaturePlain, kPngSignatureSeed);
constexpr std::array<uint8_t, 7> kBmpSignatureStored = Mask(kBmpSignaturePlain, kBmpSignatureSeed);
static_assert(kPngSignaturePlain != kBmpSignaturePlain, "the two kinds must differ");

}  // namespace bpf::constants
