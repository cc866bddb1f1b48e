#include "assets/picturefile.h"

#include <png.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "assets/keystream.h"
#include "assets/keystream_constants.h"
#include "assets/pinned_files.h"

const uint16_t PictureKey = bpf::constants::kPictureKey;

namespace {

bool SizeAcceptable(long long w, long long h) {
  return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

// ---------------------------------------------------------------- pixels
// A decoded picture's pixels. Large ones get a mapping of their own, aligned
// so that the kernel may back whole 2 MiB stretches of it with huge pages:
// touching such memory for the first time then costs one fault per 2 MiB
// instead of one per 4 KiB, which is most of what loading the full-screen
// pictures costs where faults are dear (virtual machines above all). A
// mapping is rounded up to whole huge pages when that adds at most an
// eighth to it (a 1920x1200 background: 8.8 MiB becomes 10 MiB); smaller
// pictures come from the heap.
class Pixels {
 public:
  static Pixels* Allocate(std::size_t size) {
    auto* p = new (std::nothrow) Pixels;
    if (p == nullptr) return nullptr;
#ifdef MADV_HUGEPAGE
    if (const std::size_t length = MappedLength(size); length != 0) {
      // Room to align the start; what lies outside the mapping is given back.
      const std::size_t span = length + kHuge;
      void* m = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (m != MAP_FAILED) {
        auto* base = static_cast<uint8_t*>(m);
        uint8_t* start = base + (kHuge - reinterpret_cast<uintptr_t>(base) % kHuge) % kHuge;
        if (start > base) ::munmap(base, static_cast<std::size_t>(start - base));
        if (base + span > start + length)
          ::munmap(start + length, static_cast<std::size_t>(base + span - start - length));
        ::madvise(start, length, MADV_HUGEPAGE);  // a hint: without huge pages it is ordinary memory
        Populate(start, std::min(length, (size + kPage - 1) / kPage * kPage));  // not the rounding beyond
        p->data_ = start;
        p->mapped_ = length;
        return p;
      }
    }
#endif
    if (size >= kPopulatedFrom) {
      const std::size_t length = (size + kPage - 1) / kPage * kPage;
      void* m = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (m != MAP_FAILED) {
        Populate(m, length);
        p->data_ = static_cast<uint8_t*>(m);
        p->mapped_ = length;
        return p;
      }
    }
    p->data_ = static_cast<uint8_t*>(std::malloc(size));
    if (p->data_ == nullptr) {
      delete p;
      return nullptr;
    }
    return p;
  }
  static void Free(void* pixels) {
    auto* p = static_cast<Pixels*>(pixels);
    if (p == nullptr) return;
    if (p->mapped_ != 0)
      ::munmap(p->data_, p->mapped_);
    else
      std::free(p->data_);
    delete p;
  }
  uint8_t* Data() const { return data_; }

  // The decode writes every byte: the pages are made present in one call
  // rather than one fault at a time. A hint: an older kernel faults them in.
  static void Populate(void* start, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
    ::madvise(start, length, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)length;
#endif
  }

  // The length of the mapping for size bytes; 0: too small for a huge page.
  static std::size_t MappedLength(std::size_t size) {
    const std::size_t whole = (size + kHuge - 1) / kHuge * kHuge;
    if (whole - size <= size / 8) return whole;
    if (size < kHuge) return 0;
    return (size + kPage - 1) / kPage * kPage;
  }

 private:
  static constexpr std::size_t kHuge = 2u << 20, kPage = 4096;
  static constexpr std::size_t kPopulatedFrom = 64u << 10;
  uint8_t* data_ = nullptr;
  std::size_t mapped_ = 0;
};

// ---------------------------------------------------------------- PNG
// libpng reports errors by longjmp. Everything that must be released after
// a jump lives in this plain struct, so no C++ destructor is skipped.
struct PngJob {
  const uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  Pixels* pixels = nullptr;
  png_bytep* rows = nullptr;
  uint32_t width = 0, height = 0;
  int colorType = -1;
  bool alpha = false;
  // libpng's message, copied before its jump, and its last warning (which
  // says what it found wrong with a header it then calls invalid).
  char error[160] = {};
  char warning[160] = {};
};

void PngRead(png_structp png, png_bytep out, png_size_t len) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (len > job->size - job->pos) png_error(png, "truncated");
  std::memcpy(out, job->data + job->pos, len);
  job->pos += len;
}

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  if (job != nullptr && message != nullptr) std::snprintf(job->error, sizeof job->error, "%s", message);
  png_longjmp(png, 1);
}
void PngWarning(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  if (job != nullptr && message != nullptr) std::snprintf(job->warning, sizeof job->warning, "%s", message);
}

// Decodes into job->pixels as 8-bit BGRA rows (QImage's 32-bit layout on
// little-endian machines). false after any error; the caller frees.
bool RunPng(PngJob* job, bool strictCrc) {
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, PngError, PngWarning);
  if (!job->png) return false;
  job->info = png_create_info_struct(job->png);
  if (!job->info) return false;
  if (setjmp(png_jmpbuf(job->png))) return false;

  png_set_read_fn(job->png, job, PngRead);
  if (strictCrc) {
    png_set_crc_action(job->png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  } else {
    // The CRC after each chunk is read and skipped, IDAT's included.
    png_set_crc_action(job->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  }
  png_set_user_limits(job->png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(job->png, png_alloc_size_t{16} * 1024 * 1024);

  png_read_info(job->png, job->info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, ct = 0, interlace = 0;
  png_get_IHDR(job->png, job->info, &w, &h, &depth, &ct, &interlace, nullptr, nullptr);
  if (!SizeAcceptable(w, h)) png_error(job->png, "picture too large");
  job->width = w;
  job->height = h;
  job->colorType = ct;
  job->alpha = (ct & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;

  png_set_expand(job->png);    // palette, low-depth grey and tRNS to 8-bit (+alpha)
  png_set_strip_16(job->png);  // 16-bit samples keep their high byte
  if (!(ct & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(job->png);
  png_set_bgr(job->png);
  png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);  // no-op when alpha exists
  png_set_interlace_handling(job->png);
  png_read_update_info(job->png, job->info);
  if (png_get_rowbytes(job->png, job->info) != static_cast<png_size_t>(w) * 4)
    png_error(job->png, "unexpected row layout");

  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  job->pixels = Pixels::Allocate(stride * h);
  job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
  if (!job->pixels || !job->rows) png_error(job->png, "out of memory");
  for (png_uint_32 y = 0; y < h; ++y) job->rows[y] = job->pixels->Data() + stride * y;
  png_read_image(job->png, job->rows);
  png_read_end(job->png, nullptr);
  return true;
}

void CleanUpPng(PngJob& job) {
  if (job.png) png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
  std::free(job.rows);
  job.rows = nullptr;
}

// ---------------------------------------------------------------- BMP
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// What the pixel reading needs to know of a BMP whose headers were accepted.
struct BmpLayout {
  int width = 0, height = 0;
  bool runLength = false;
};

// Qt's reader stops at the end of the data it is given and still reports
// success, leaving every row it did not reach unfilled; it also takes the
// pixels from wherever its reading stands when the offset field is too
// small. So a BMP is read only when its headers agree with each other and
// with the file: the file-size field is no larger than the file, the header
// is one of the known sizes and lies within the file, bit count and
// compression go together, the colour table and masks end before the pixel
// data, and the rows that width, height and bit count call for end within
// the file size. This also refuses a hostile size before anything is
// allocated for it. What was wrong when it is not acceptable.
PictureLoad BmpDamaged(const char* what) {
  return PictureLoad(PictureFault::Damaged, QStringLiteral("BMP: ") + QLatin1String(what));
}

PictureLoad BmpHeaderAcceptable(const uint8_t* d, std::size_t n, BmpLayout& layout) {
  constexpr uint64_t kFileHeader = 14;
  if (n < kFileHeader + 4 || d[0] != 'B' || d[1] != 'M') return BmpDamaged("no BMP header");
  const uint64_t fileSize = Le32(d + 2);
  const uint64_t dataOffset = Le32(d + 10);
  const uint32_t dib = Le32(d + 14);
  if (fileSize > n) return BmpDamaged("cut short");
  if (dib != 12 && dib != 40 && dib != 64 && dib != 108 && dib != 124) return BmpDamaged("unknown header size");
  if (kFileHeader + dib > fileSize) return BmpDamaged("header beyond the file");

  long long w = 0, h = 0;
  uint32_t planes = 0, bits = 0, compression = 0, colours = 0, imageBytes = 0;
  if (dib == 12) {  // OS/2 core header: 16-bit sides, 3-byte colour entries
    w = static_cast<int16_t>(Le16(d + 18));
    h = static_cast<int16_t>(Le16(d + 20));
    planes = Le16(d + 22);
    bits = Le16(d + 24);
  } else {
    w = static_cast<int32_t>(Le32(d + 18));
    h = static_cast<int32_t>(Le32(d + 22));
    planes = Le16(d + 26);
    bits = Le16(d + 28);
    compression = Le32(d + 30);
    imageBytes = Le32(d + 34);
    colours = Le32(d + 46);
  }
  if (planes != 1) return BmpDamaged("planes other than 1");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return BmpDamaged("bit count");
  enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };
  const bool rle = compression == kRle8 || compression == kRle4;
  const bool compressionFits = compression == kRgb || (compression == kRle8 && bits == 8) ||
                               (compression == kRle4 && bits == 4) ||
                               (compression == kBitfields && (bits == 16 || bits == 32));
  if (!compressionFits) return BmpDamaged("compression does not fit the bit count");
  // A negative height is a top-down picture; run-length data is bottom-up only.
  if (h < 0) {
    if (rle) return BmpDamaged("top-down run-length data");
    h = -h;
  }
  if (!SizeAcceptable(w, h))
    return PictureLoad(PictureFault::TooLarge, QStringLiteral("BMP: %1x%2 pixels").arg(w).arg(h));

  uint64_t tablesEnd = kFileHeader + dib;
  if (compression == kBitfields && dib < 108) tablesEnd += 12;  // the three masks follow the header
  if (bits <= 8) {
    const uint64_t entries = colours != 0 ? colours : (1u << bits);
    if (entries > 256) return BmpDamaged("colour table");
    tablesEnd += entries * (dib == 12 ? 3 : 4);
  }
  if (dataOffset < tablesEnd || dataOffset > fileSize) return BmpDamaged("pixel data offset");

  layout.width = static_cast<int>(w);
  layout.height = static_cast<int>(h);
  layout.runLength = rle;
  if (rle) {
    // The stream's length is known only from its header, when given.
    if (dataOffset < fileSize && imageBytes <= fileSize - dataOffset) return {};
    return BmpDamaged("run-length data beyond the file");
  }
  const uint64_t rowBytes = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
  if (rowBytes * static_cast<uint64_t>(h) <= fileSize - dataOffset) return {};
  return BmpDamaged("rows beyond the file");
}

// ---------------------------------------------------------------- files
PictureLoad FileTooLarge(long long size) {
  return PictureLoad(PictureFault::TooLarge, QStringLiteral("a file of %1 bytes").arg(size));
}

PictureLoad ReadFailed(const QString& why) { return PictureLoad(PictureFault::Unreadable, why); }

// Reads a regular file whole. A failure when it is missing, not a regular
// file, absurdly large or unreadable.
PictureLoad ReadWholeFile(const QString& path, QByteArray& block) {
  if (path.isEmpty()) return PictureLoad(PictureFault::Missing);
  // A file pinned at the start is read as it was then (pinned_files.h).
  if (const int fd = pinned::Descriptor(path); fd >= 0) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return ReadFailed(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) return PictureLoad(PictureFault::Missing);
    if (st.st_size > kMaxPictureFileBytes) return FileTooLarge(st.st_size);
    block.resize(static_cast<qsizetype>(st.st_size));
    qint64 got = 0;
    while (got < st.st_size) {
      const ssize_t r = pread(fd, block.data() + got, static_cast<size_t>(st.st_size - got), got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return ReadFailed(QString::fromLocal8Bit(std::strerror(errno)));
      if (r == 0) return ReadFailed(QStringLiteral("shorter than its size"));
      got += r;
    }
    return {};
  }
  const QFileInfo fi(path);
  if (!fi.isFile()) return PictureLoad(PictureFault::Missing);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return ReadFailed(f.errorString());
  const qint64 size = f.size();
  if (size < 0) return ReadFailed(f.errorString());
  if (size > kMaxPictureFileBytes) return FileTooLarge(size);
  block.resize(static_cast<qsizetype>(size));
  qint64 got = 0;
  while (got < size) {
    const qint64 r = f.read(block.data() + got, size - got);
    if (r < 0) return ReadFailed(f.errorString());
    if (r == 0) return ReadFailed(QStringLiteral("shorter than its size"));
    got += r;
  }
  return {};
}

thread_local bool t_unlogged = false;

// Adds one load's wall time, processor time, page faults and path to the
// log while it is switched on.
class LoadTiming {
 public:
  explicit LoadTiming(const QString& path) : path_(path), on_(!t_unlogged && PictureLoads().on) {
    if (!on_) return;
    start_ = std::chrono::steady_clock::now();
    cpuStart_ = ThisThreadCpuNanoseconds();
    faultsStart_ = ThisThreadPageFaults();
  }
  ~LoadTiming() {
    if (!on_) return;
    PictureLoadLog& log = PictureLoads();
    log.nanoseconds +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
    log.cpuNanoseconds += ThisThreadCpuNanoseconds() - cpuStart_;
    log.pageFaults += ThisThreadPageFaults() - faultsStart_;
    try {
      log.paths.push_back(path_);
    } catch (...) {
      // The log is a measurement aid; the load itself has succeeded or not.
    }
  }
  LoadTiming(const LoadTiming&) = delete;
  LoadTiming& operator=(const LoadTiming&) = delete;

 private:
  const QString& path_;
  bool on_;
  std::chrono::steady_clock::time_point start_;
  int64_t cpuStart_ = 0;
  int64_t faultsStart_ = 0;
};

enum class Header { Unknown, Png, Bmp };

Header ReadHeader(const QByteArray& block) {
  if (block.size() < static_cast<qsizetype>(bpf::kSignatureSize)) return Header::Unknown;
  const auto* p = reinterpret_cast<const uint8_t*>(block.constData());
  const bpf::Signature png = bpf::KindSignature(bpf::SignatureKind::Png);
  if (std::memcmp(p, png.data(), png.size()) == 0) return Header::Png;
  const bpf::Signature bmp = bpf::KindSignature(bpf::SignatureKind::Bmp);
  if (std::memcmp(p, bmp.data(), bmp.size()) == 0) return Header::Bmp;
  return Header::Unknown;
}

void Descramble(QByteArray& block, const QString& path, uint16_t key) {
  bpf::Generator g(bpf::PictureFileSeed(path, key));
  bpf::DescrambleInPlace(block, g);
}

// What libpng said, as a failure.
PictureLoad PngFailure(const PngJob& job) {
  QString what = QStringLiteral("PNG: ") + QString::fromLatin1(job.error[0] != 0 ? job.error : "not decoded");
  if (job.warning[0] != 0) what += QStringLiteral(" (") + QString::fromLatin1(job.warning) + QLatin1Char(')');
  const bool tooLarge =
      std::strstr(job.error, "too large") != nullptr || std::strstr(job.warning, "user limit") != nullptr;
  return PictureLoad(tooLarge ? PictureFault::TooLarge : PictureFault::Damaged, what);
}

PictureLoad DecodePngInto(const uint8_t* data, std::size_t size, bool strictCrc, TPicture& out) {
  PngJob job;
  job.data = data;
  job.size = size;
  bool ok = RunPng(&job, strictCrc);
  CleanUpPng(job);
  if (!ok) {
    Pixels::Free(job.pixels);
    out.Clear();
    return PngFailure(job);
  }
  // The image takes over the decoded pixels without another copy.
  QImage img(
      job.pixels->Data(), static_cast<int>(job.width), static_cast<int>(job.height),
      static_cast<qsizetype>(job.width) * 4, job.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32,
      [](void* p) { Pixels::Free(p); }, job.pixels);
  if (img.isNull()) {
    Pixels::Free(job.pixels);
    out.Clear();
    return PictureLoad(PictureFault::Damaged, QStringLiteral("PNG: no image made of its pixels"));
  }
  out.SetPng(img, job.colorType);
  return {};
}

PictureLoad DecodeBmpInto(const uint8_t* data, std::size_t size, TPicture& out) {
  BmpLayout layout;
  if (size > static_cast<std::size_t>(kMaxPictureFileBytes)) {
    out.Clear();
    return FileTooLarge(static_cast<long long>(size));
  }
  if (PictureLoad header = BmpHeaderAcceptable(data, size, layout); !header) {
    out.Clear();
    return header;
  }
  // Run-length data may jump over pixels (line ends, jumps, an early end
  // mark), and the reader leaves those unwritten. It reads into an image
  // handed to it when size and format already match, so it gets one whose
  // pixels are all colour 0; should it ever make its own instead, the skipped
  // pixels are unknown and the picture is refused.
  QImage img;
  const uchar* prefilled = nullptr;
  if (layout.runLength) {
    img = QImage(layout.width, layout.height, QImage::Format_Indexed8);
    if (img.isNull()) {
      out.Clear();
      return PictureLoad(PictureFault::Damaged, QStringLiteral("BMP: no room for its pixels"));
    }
    std::memset(img.bits(), 0, static_cast<std::size_t>(img.sizeInBytes()));
    prefilled = img.constBits();
  }
  QBuffer buf;
  buf.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf, "BMP");
  if (!reader.read(&img) || img.isNull() || (prefilled != nullptr && img.constBits() != prefilled)) {
    out.Clear();
    return PictureLoad(PictureFault::Damaged, QStringLiteral("BMP: ") + reader.errorString());
  }
  out.SetBitmap(img);
  return {};
}

}  // namespace

bool DecodePng(const uint8_t* data, std::size_t size, bool strictCrc, TPicture& out) {
  return static_cast<bool>(DecodePngInto(data, size, strictCrc, out));
}

bool DecodeBmp(const uint8_t* data, std::size_t size, TPicture& out) {
  return static_cast<bool>(DecodeBmpInto(data, size, out));
}

PictureLoadLog& PictureLoads() {
  static PictureLoadLog log;
  return log;
}

int64_t ThisThreadCpuNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t ThisThreadPageFaults() {
  rusage r{};
  getrusage(RUSAGE_THREAD, &r);
  return r.ru_minflt;
}

bool LogPictureLoadsOfThisThread(bool on) {
  const bool was = !t_unlogged;
  t_unlogged = !on;
  return was;
}

namespace {

// The two loads differ only in what they accept and how strictly they
// decode: pngOnly refuses a BMP-kind file and checks every PNG CRC.
PictureLoad LoadFile(TPicture& picture, const QString& path, uint16_t key, bool pngOnly) {
  const LoadTiming timing(path);
  try {
    QByteArray block;
    if (PictureLoad read = ReadWholeFile(path, block); !read) return read;
    const Header h = ReadHeader(block);
    if (h == Header::Unknown) return PictureLoad(PictureFault::UnknownSignature);
    if (pngOnly && h != Header::Png) return PictureLoad(PictureFault::NotPng);
    Descramble(block, path, key);
    const auto* body = reinterpret_cast<const uint8_t*>(block.constData());
    const auto n = static_cast<std::size_t>(block.size());
    return h == Header::Png ? DecodePngInto(body, n, pngOnly, picture) : DecodeBmpInto(body, n, picture);
  } catch (...) {
    // Out of memory, or an error from a decoder: the picture shows nothing.
    picture.Clear();
    return PictureLoad(PictureFault::Unreadable);
  }
}

}  // namespace

QString PictureLoad::Reason() const {
  const auto with = [this](const char* what) {
    return detail_.isEmpty() ? QLatin1String(what) : QLatin1String(what) + QStringLiteral(": ") + detail_;
  };
  switch (fault_) {
    case PictureFault::None: return {};
    case PictureFault::Missing: return QStringLiteral("no such file");
    case PictureFault::Unreadable: return with("unreadable");
    case PictureFault::TooLarge: return with("too large");
    case PictureFault::UnknownSignature: return QStringLiteral("not a picture file (unknown signature)");
    case PictureFault::NotPng: return QStringLiteral("a bitmap where a PNG is needed");
    case PictureFault::Damaged: return QStringLiteral("damaged ") + detail_;
  }
  return {};
}

PictureLoad LoadPictureFile(TPicture& picture, const QString& path, uint16_t key) {
  return LoadFile(picture, path, key, false);
}

PictureLoad LoadPngFile(TPicture& png, const QString& path, uint16_t key) { return LoadFile(png, path, key, true); }

bool WritePictureFile(const QString& path, PictureKind kind, const QByteArray& plainBody, uint16_t key) {
  if (kind == PictureKind::None) return false;
  try {
    const QByteArray bytes = bpf::ScramblePictureFile(
        plainBody, kind == PictureKind::Png ? bpf::SignatureKind::Png : bpf::SignatureKind::Bmp, path, key);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) {
      f.cancelWriting();
      return false;
    }
    return f.commit();
  } catch (...) {
    return false;
  }
}

bool SaveImageAsPictureFile(const QImage& image, const QString& path, PictureKind kind, uint16_t key) {
  if (image.isNull() || kind == PictureKind::None) return false;
  QByteArray body;
  QBuffer buf(&body);
  buf.open(QIODevice::WriteOnly);
  const bool ok = kind == PictureKind::Png ? image.save(&buf, "PNG")
                                           : image.convertToFormat(QImage::Format_RGB888).save(&buf, "BMP");
  if (!ok) return false;
  return WritePictureFile(path, kind, body, key);
}

bool ReadPictureFileBody(const QString& path, uint16_t key, PictureKind& kind, QByteArray& body) {
  try {
    QByteArray block;
    if (!ReadWholeFile(path, block)) return false;
    const Header h = ReadHeader(block);
    if (h == Header::Unknown) return false;
    Descramble(block, path, key);
    kind = h == Header::Png ? PictureKind::Png : PictureKind::Bitmap;
    body = std::move(block);
    return true;
  } catch (...) {
    return false;
  }
}
