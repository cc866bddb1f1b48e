#pragma once
// The keystream of picture files: the generator, the per-file seed, the two
// kind signatures and the scrambling itself. Pure logic, shared by the
// program and by the writer tool, so that there is exactly one
// implementation of it.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "assets/keystream_constants.h"

namespace bpf {

// 32-bit linear congruential generator. A draw of range N yields the upper
// 32 bits of the 64-bit product of the new state and N, so 0 <= draw < N.
class Generator {
 public:
  explicit Generator(uint32_t seed = 0) : s_(seed) {}
  void Seed(uint32_t seed) { s_ = seed; }
  uint32_t State() const { return s_; }
  uint32_t Draw(uint32_t range) {
    s_ = constants::Step(s_);
    return static_cast<uint32_t>((static_cast<uint64_t>(s_) * range) >> 32);
  }
  // One keystream byte: a draw of range 255 (never 255 itself).
  uint8_t NextByte() { return static_cast<uint8_t>(Draw(255)); }

 private:
  uint32_t s_;
};

// A file name in the program's code page (1251), so that a name with
// Cyrillic letters gives the same bytes on every system. Characters the
// code page lacks become '?'.
QByteArray ToCp1251(const QString& s);

// The part of a path after its last separator ('/', '\\' or ':').
QString PictureFileName(const QString& path);

// The 16-bit seed of a file's keystream, from the name's bytes (already in
// code page 1251, without folders). ASCII letters are folded to upper case;
// every other byte enters unchanged.
uint16_t PictureFileSeedBytes(std::string_view nameBytes, uint16_t key);
// The same from a full path.
uint16_t PictureFileSeed(const QString& path, uint16_t key);

enum class SignatureKind { Png, Bmp };
constexpr std::size_t kSignatureSize = 7;
using Signature = std::array<uint8_t, kSignatureSize>;
// Unmasks the stored signature. Uses a generator of its own, so it never
// disturbs a keystream being drawn.
Signature KindSignature(SignatureKind kind);

// XORs n bytes with the next n keystream bytes (scrambling and
// descrambling are the same operation).
void XorKeystream(uint8_t* data, std::size_t n, Generator& g);

// Descrambles a whole picture file held in block (signature + body) in
// place: the body moves 7 bytes toward the start, piece by piece, and the
// block is shortened by 7 bytes. The generator must already be seeded.
// Requires block.size() >= 7.
void DescrambleInPlace(QByteArray& block, Generator& g);
constexpr std::size_t kDescramblePiece = 32768;

// Signature + scrambled body: the bytes of a picture file named fileName
// (the name alone or a full path; only the name counts).
QByteArray ScramblePictureFile(const QByteArray& plainBody, SignatureKind kind, const QString& fileName, uint16_t key);

}  // namespace bpf
