#pragma once
// Picture files (".BPF"): a 7-byte kind signature and a complete PNG or BMP
// file scrambled with the keystream of the file's own name. Both loads
// report nothing; they say whether the picture loaded and, when it did not,
// why, and the calling screen reports the failure. Nothing leaves them as
// an exception: a file that exists but cannot be read is a failure.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "assets/picture.h"

// The program-wide key; every caller passes it to both loads.
extern const uint16_t PictureKey;

// Why a picture did not load.
enum class PictureFault {
  None,              // it loaded
  Missing,           // no such file (or not a regular file)
  Unreadable,        // there, but it could not be read
  TooLarge,          // the file, or the picture its header announces
  UnknownSignature,  // not a picture file
  NotPng,            // a bitmap where a strip must be a PNG
  Damaged,           // the PNG or BMP inside does not decode
};

// What a load gives back: true when the picture loaded; otherwise its fault
// and, for a damaged or unreadable file, what was wrong.
class PictureLoad {
 public:
  PictureLoad() = default;
  explicit PictureLoad(PictureFault fault, QString detail = {}) : fault_(fault), detail_(std::move(detail)) {}
  explicit operator bool() const { return fault_ == PictureFault::None; }
  PictureFault Fault() const { return fault_; }
  // In words, for the operator's log ("damaged PNG: IDAT: CRC error");
  // empty when it loaded.
  QString Reason() const;

 private:
  PictureFault fault_ = PictureFault::None;
  QString detail_;
};

// Either kind into a picture. PNG bodies are decoded leniently (chunk CRCs
// are read and not checked). On a decoding failure the picture is cleared;
// when the file is missing or its signature unknown it is untouched.
PictureLoad LoadPictureFile(TPicture& picture, const QString& path, uint16_t key);

// The PNG kind only, decoded strictly (every CRC verified), into png. A
// BMP-kind file or an unknown signature leaves png untouched; after a
// decoding failure png's content is undefined (in practice: cleared).
PictureLoad LoadPngFile(TPicture& png, const QString& path, uint16_t key);

// What loading picture files has cost, for the start-up timing and the
// benchmarks. Nothing is kept unless switched on; then every
// LoadPictureFile and LoadPngFile adds its wall time, its processor time,
// the pages it touched for the first time (minor page faults) and its path.
struct PictureLoadLog {
  bool on = false;
  int64_t nanoseconds = 0;
  int64_t cpuNanoseconds = 0;
  int64_t pageFaults = 0;
  std::vector<QString> paths;
};
PictureLoadLog& PictureLoads();

// The calling thread's processor time and minor page faults so far, as the
// log counts them (for loads decoded on other threads, and the benchmarks).
int64_t ThisThreadCpuNanoseconds();
int64_t ThisThreadPageFaults();
// Whether loads on the calling thread go into the log (they do unless
// switched off); returns the previous setting. The log belongs to the GUI
// thread, and whoever loads pictures for it ahead accounts for them itself.
bool LogPictureLoadsOfThisThread(bool on);

// Decoders of plain (descrambled) file bodies, exposed for the writer tool,
// the fuzz target and the benchmark. false on any error; out is then
// cleared.
bool DecodePng(const uint8_t* data, std::size_t size, bool strictCrc, TPicture& out);
bool DecodeBmp(const uint8_t* data, std::size_t size, TPicture& out);

// Largest picture accepted (each side, and in total); bigger headers are
// refused before anything is allocated for the pixels.
constexpr int kMaxPictureSide = 16384;
constexpr long long kMaxPicturePixels = 40LL * 1000 * 1000;
// Largest picture file read at all.
constexpr long long kMaxPictureFileBytes = 256LL * 1024 * 1024;

// Writing picture files (the writer tool; tests make their own pictures).
// path's file name sets the keystream. false when the file cannot be
// written; a partly written file is removed.
bool WritePictureFile(const QString& path, PictureKind kind, const QByteArray& plainBody, uint16_t key = PictureKey);
// Encodes image as PNG (PictureKind::Png) or as a 24-bit BMP
// (PictureKind::Bitmap) and writes it as a picture file.
bool SaveImageAsPictureFile(const QImage& image, const QString& path, PictureKind kind, uint16_t key = PictureKey);
// Reads a picture file back to its plain body (descrambled), with its kind.
// false when missing, unreadable or of unknown signature.
bool ReadPictureFileBody(const QString& path, uint16_t key, PictureKind& kind, QByteArray& body);
