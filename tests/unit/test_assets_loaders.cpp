// Loading picture files: the results and the state of the target in each
// case, and what the loaders refuse.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <string>

#include "assets/keystream.h"
#include "assets/picturefile.h"

namespace {

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Writes the bytes exactly as given, with no signature or scrambling. A failed ASSERT here returns
// from this helper only, so the calling test carries on after recording the failure.
void WriteRaw(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Opening failure and an empty file both give an empty array, so a caller cannot tell them apart;
// the refusal tests only use it on paths they have just written.
QImage TestImage(int w, int h, bool alpha) {
  QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgba(x * 7, y * 5, (x + y) & 255, alpha ? (x * 13) & 255 : 255));
  return img;
}

// Encodes through an in-memory QBuffer; the result of save is not checked, so a failed encode
// would show up as an empty array.
QByteArray PngBytes(const QImage& img) {
  QByteArray b;
  QBuffer buf(&b);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return b;
}

// Reflected CRC-32 with polynomial 0xEDB88320, a register started at all ones and a final
// inversion, worked bit by bit. PNG uses this CRC for every chunk.
uint32_t Crc32(const QByteArray& d) {
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : d) {
    c ^= static_cast<uint8_t>(ch);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
  }
  return ~c;
}

// Chunk layout is a 4-byte big-endian length of the data alone, then the type, the data, and the
// CRC of type plus data, with the length left out of the CRC. An empty IEND is therefore four zero
// bytes, "IEND" and the CRC of "IEND".
QByteArray Chunk(const char* type, const QByteArray& data) {
  QByteArray c;
  const uint32_t n = static_cast<uint32_t>(data.size());
  c.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
  QByteArray td = QByteArray(type) + data;
  c.append(td);
  const uint32_t crc = Crc32(td);
  c.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
  return c;
}

// A PNG that claims w x h RGBA pixels but carries almost no data.
QByteArray HugePng(uint32_t w, uint32_t h) {
  // The 13-byte IHDR holds big-endian width and height, then bit depth 8, colour type 6 (RGBA),
  // and zero for compression, filter and interlace.
  QByteArray ihdr;
  for (uint32_t v : {w, h}) ihdr.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
  ihdr.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
  // The file stays tiny whatever size it claims, so any refusal has to come from the declared
  // dimensions and not from running out of memory.
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) +
         Chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + Chunk("IEND", {});
}

// Every test gets a fresh temporary folder, and QTemporaryDir removes it when the fixture is
// destroyed.
class Loaders : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // A picture that must survive a refused load.
  static TPicture Marker() {
    TPicture p;
    // Width 5 and PNG colour type 2 (truecolour without alpha) make the marker easy to recognise;
    // tests check Width() == 5 to prove a refused load did not touch the target.
    p.SetPng(QImage(5, 3, QImage::Format_RGB32), 2);
    return p;
  }
  QTemporaryDir dir_;
};

TEST_F(Loaders, PngRoundTripKeepsPixelsAlphaAndColourType) {
  const QImage img = TestImage(37, 21, true);
  const QString path = Path("CAY.BPF");
  ASSERT_TRUE(SaveImageAsPictureFile(img, path, PictureKind::Png));
  // The lenient and the strict loader must agree on a PNG body; the pixels are compared in ARGB32
  // because the loaded image may use another format.
  for (bool strict : {false, true}) {
    TPicture pic;
    ASSERT_TRUE(strict ? LoadPngFile(pic, path, PictureKey) : LoadPictureFile(pic, path, PictureKey));
    EXPECT_EQ(pic.Kind(), PictureKind::Png);
    EXPECT_EQ(pic.PngColorType(), 6);
    EXPECT_TRUE(pic.HasAlpha());
    EXPECT_EQ(pic.Image().convertToFormat(QImage::Format_ARGB32), img);
  }
}

TEST_F(Loaders, LargePicturesKeepEveryPixelAndOutliveTheirFirstHolder) {
  // Around the sizes at which pixels get a mapping of their own: 1.9 MiB
  // (rounded up to one huge page), 2.1 MiB (one huge page and a tail) and
  // a 1920x1200 background.
  for (QSize size : {QSize(1264, 384), QSize(848, 637), QSize(1920, 1200)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    // At 4 bytes per pixel the sizes are 1,941,504, 2,160,704 and 9,216,000 bytes.
    const QImage img = TestImage(size.width(), size.height(), true);
    const QString path = Path("BGRND.BPF");
    ASSERT_TRUE(SaveImageAsPictureFile(img, path, PictureKind::Png));
    QImage kept;
    {
      TPicture pic;
      ASSERT_TRUE(LoadPictureFile(pic, path, PictureKey));
      EXPECT_EQ(pic.Image(), img);
      // The copy outlives the TPicture it came from, so the pixel data must stay valid once that
      // picture is destroyed.
      kept = pic.Image();
    }
    // The bottom-right pixel is the last one in the buffer, so reading it first fails clearly if
    // the tail of the buffer is lost.
    EXPECT_EQ(kept.pixel(size.width() - 1, size.height() - 1), img.pixel(size.width() - 1, size.height() - 1));
    EXPECT_EQ(kept, img);
  }
}

TEST_F(Loaders, BmpRoundTripGivesABitmap) {
  const QImage img = TestImage(13, 9, false);
  const QString path = Path("DIGTM.BPF");
  ASSERT_TRUE(SaveImageAsPictureFile(img, path, PictureKind::Bitmap));
  TPicture pic;
  ASSERT_TRUE(LoadPictureFile(pic, path, PictureKey));
  EXPECT_EQ(pic.Kind(), PictureKind::Bitmap);
  EXPECT_EQ(pic.Image().convertToFormat(QImage::Format_RGB32), img);
  // For the 13x9 image, (0, 8) is the bottom-left pixel; a loaded bitmap takes its transparent
  // colour from there.
  EXPECT_EQ(pic.TransparentColor(), QColor(img.pixel(0, 8)));
  // The strict loader takes the PNG kind only and leaves its target alone.
  TPicture png = Marker();
  EXPECT_FALSE(LoadPngFile(png, path, PictureKey));
  EXPECT_EQ(png.Width(), 5);
}

TEST_F(Loaders, RefusedFilesLeaveTheTargetUntouched) {
  // Scrambling an empty body leaves just the 7-byte signature; taking 6 bytes gives a signature
  // one byte short.
  const QByteArray pngSig = bpf::ScramblePictureFile({}, bpf::SignatureKind::Png, "short.BPF", PictureKey);
  struct Case {
    const char* name;
    QByteArray bytes;  // null: no file at all
  } cases[] = {
      {"missing.BPF", QByteArray()},
      {"empty.BPF", QByteArray("")},
      {"short.BPF", pngSig.left(6)},
      {"unknown.BPF", QByteArray("BvJPG\x1a\nxxxxxxxx")},
      {"plainpng.BPF", PngBytes(TestImage(4, 4, false))},  // not wrapped at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path(c.name);
    // A null array means no file is written at all, while the empty but non-null array in
    // "empty.BPF" creates a zero-byte file.
    if (!c.bytes.isNull()) WriteRaw(path, c.bytes);
    TPicture pic = Marker(), png = Marker();
    EXPECT_FALSE(LoadPictureFile(pic, path, PictureKey));
    EXPECT_FALSE(LoadPngFile(png, path, PictureKey));
    EXPECT_EQ(pic.Width(), 5);
    EXPECT_EQ(png.Width(), 5);
    if (!c.bytes.isNull()) {
      // Neither loader may change the file on disk, even when it refuses it.
      EXPECT_EQ(ReadFile(path), c.bytes);
    }
  }
  TPicture pic = Marker();
  EXPECT_FALSE(LoadPictureFile(pic, QString(), PictureKey));
  // An empty path and a folder path are refused the same way as a bad file.
  EXPECT_FALSE(LoadPictureFile(pic, dir_.path(), PictureKey));  // a folder
  EXPECT_EQ(pic.Width(), 5);
}

// Unlike the refusals above, a recognised signature with an empty body clears the target and sets
// its kind to None, for both PNG and BMP. The seed ignores folders, so scrambling with the full
// path matches loading from it.
TEST_F(Loaders, SignatureWithEmptyBodyClearsThePicture) {
  const QString path = Path("TASK.BPF");
  WriteRaw(path, bpf::ScramblePictureFile({}, bpf::SignatureKind::Png, path, PictureKey));
  ASSERT_EQ(QFileInfo(path).size(), 7);
  TPicture pic = Marker();
  EXPECT_FALSE(LoadPictureFile(pic, path, PictureKey));
  EXPECT_TRUE(pic.IsEmpty());
  EXPECT_EQ(pic.Kind(), PictureKind::None);
  TPicture png = Marker();
  // The strict loader also refuses this file; the state of its target is not checked here.
  EXPECT_FALSE(LoadPngFile(png, path, PictureKey));
  const QString bmp = Path("B.BPF");
  WriteRaw(bmp, bpf::ScramblePictureFile({}, bpf::SignatureKind::Bmp, bmp, PictureKey));
  pic = Marker();
  EXPECT_FALSE(LoadPictureFile(pic, bmp, PictureKey));
  EXPECT_TRUE(pic.IsEmpty());
}

TEST_F(Loaders, RenamedCopyFailsButCaseOfAsciiLettersDoesNot) {
  const QString path = Path("BtnRetry.BPF");
  ASSERT_TRUE(SaveImageAsPictureFile(TestImage(8, 8, true), path, PictureKind::Png));
  const QString renamed = Path("BtnRetro.BPF");
  const QString lower = Path("btnretry.bpf");
  ASSERT_TRUE(QFile::copy(path, renamed));
  ASSERT_TRUE(QFile::copy(path, lower));
  // One changed letter gives another seed, so the keystream no longer undoes the scrambling. A
  // copy that differs only in ASCII case folds to the same seed and loads.
  ASSERT_NE(bpf::PictureFileSeed(renamed, PictureKey), bpf::PictureFileSeed(path, PictureKey));
  TPicture pic;
  EXPECT_FALSE(LoadPictureFile(pic, renamed, PictureKey));
  EXPECT_FALSE(LoadPngFile(pic, renamed, PictureKey));
  EXPECT_TRUE(LoadPictureFile(pic, lower, PictureKey));
  EXPECT_TRUE(LoadPngFile(pic, lower, PictureKey));
  // A Cyrillic letter's case is not folded: its copy fails.
  const QString cyr = Path(QString::fromUtf8("Знак.BPF"));
  ASSERT_TRUE(SaveImageAsPictureFile(TestImage(8, 8, false), cyr, PictureKind::Png));
  const QString cyrLower = Path(QString::fromUtf8("знак.BPF"));
  ASSERT_TRUE(QFile::copy(cyr, cyrLower));
  EXPECT_TRUE(LoadPictureFile(pic, cyr, PictureKey));
  // Cyrillic letters are not case-folded, so the lower-case copy gets another seed and fails.
  EXPECT_FALSE(LoadPictureFile(pic, cyrLower, PictureKey));
}

TEST_F(Loaders, WrongKeyFails) {
  const QString path = Path("HELP.BPF");
  ASSERT_TRUE(SaveImageAsPictureFile(TestImage(8, 8, false), path, PictureKind::Png));
  TPicture pic;
  // Flipping the lowest bit of the key changes the seed, and with it the whole keystream.
  EXPECT_FALSE(LoadPictureFile(pic, path, static_cast<uint16_t>(PictureKey ^ 1)));
}

TEST_F(Loaders, AbsurdSizesAreRefused) {
  struct Case {
    uint32_t w, h;
  } cases[] = {{100000, 1}, {1, 100000}, {16384, 16384}, {0x7FFFFFFF, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const QString path = Path("BIG.BPF");
    ASSERT_TRUE(WritePictureFile(path, PictureKind::Png, HugePng(c.w, c.h)));
    TPicture pic;
    EXPECT_FALSE(LoadPictureFile(pic, path, PictureKey));
    EXPECT_FALSE(LoadPngFile(pic, path, PictureKey));
  }
  // A BMP header claiming 60000 x 60000 pixels.
  QByteArray bmp(54, '\0');
  // The header is 14 bytes of file header plus a 40-byte info header. Width and height sit
  // little-endian at offsets 18 and 22, with planes 1 at 26 and 24 bits per pixel at 28; every
  // other field stays zero.
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[14] = 40;
  for (int off : {18, 22}) {
    bmp[off] = char(0x60);
    bmp[off + 1] = char(0xEA);  // 60000
  }
  bmp[26] = 1;
  bmp[28] = 24;
  const QString path = Path("BIGBMP.BPF");
  ASSERT_TRUE(WritePictureFile(path, PictureKind::Bitmap, bmp));
  TPicture pic = Marker();
  EXPECT_FALSE(LoadPictureFile(pic, path, PictureKey));
  // Unlike the PNG cases, the refused bitmap body leaves the target empty.
  EXPECT_TRUE(pic.IsEmpty());
}

TEST_F(Loaders, UnreadableFileGivesFalse) {
  // Root bypasses file permissions, so clearing them would not make the file unreadable for root.
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  const QString path = Path("LOCKED.BPF");
  ASSERT_TRUE(SaveImageAsPictureFile(TestImage(4, 4, false), path, PictureKind::Png));
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
  TPicture pic = Marker();
  EXPECT_FALSE(LoadPictureFile(pic, path, PictureKey));
  EXPECT_FALSE(LoadPngFile(pic, path, PictureKey));
  // An unreadable file counts as a refusal: the marker keeps width 5.
  EXPECT_EQ(pic.Width(), 5);
}

// A failed load says why: each kind of trouble its own fault, and a damaged
// file what was wrong with it, for the operator's log.
TEST_F(Loaders, FailuresCarryTheirReason) {
  const QImage img = TestImage(16, 12, false);
  const QByteArray png = PngBytes(img);
  QByteArray changed = png;
  // Offset 6 past the start of "IDAT" is the third byte of the chunk data. XOR with 0x55 always
  // changes that byte, which corrupts the compressed data and breaks the chunk CRC while the
  // length stays intact.
  changed[png.indexOf("IDAT") + 6] = static_cast<char>(changed[png.indexOf("IDAT") + 6] ^ 0x55);
  QByteArray bmp;
  {
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    img.convertToFormat(QImage::Format_RGB888).save(&buf, "BMP");
  }
  // CTest names the source folder; run by hand, this file's own place does.
  const QByteArray src = qgetenv("BRIMVALE_SOURCE_DIR");
  const QString root =
      src.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../.." : QString::fromLocal8Bit(src);
  const QByteArray suiteBadCrc = ReadFile(root + "/tests/data/pngsuite/png/xcsn0g01.png");
  // Asserting here stops the test rather than letting the strict case run on empty bytes.
  ASSERT_FALSE(suiteBadCrc.isEmpty());
  struct Case {
    const char* what;
    // Kind None with null bytes means no file at all, and kind None with bytes means a raw,
    // unwrapped file.
    PictureKind kind;  // None: the bytes as they are, not wrapped
    QByteArray bytes;  // null: no file
    bool strict;
    PictureFault fault;
    const char* reason;  // a part of the reason
  } cases[] = {
      {"no file", PictureKind::None, QByteArray(), false, PictureFault::Missing, "no such file"},
      {"not a picture file", PictureKind::None, QByteArray("BvJPG\x1a\nxxxxxxxx"), false,
       PictureFault::UnknownSignature, "unknown signature"},
      {"a bitmap for a strip", PictureKind::Bitmap, bmp, true, PictureFault::NotPng, "bitmap"},
      {"PNG cut short", PictureKind::Png, png.left(png.size() / 2), false, PictureFault::Damaged, "damaged PNG: "},
      {"PNG data changed", PictureKind::Png, changed, true, PictureFault::Damaged, "damaged PNG: IDAT"},
      {"suite file with a bad CRC, strict", PictureKind::Png, suiteBadCrc, true, PictureFault::Damaged, "CRC"},
      {"PNG of 100000x1", PictureKind::Png, HugePng(100000, 1), false, PictureFault::TooLarge, "too large: PNG"},
      {"BMP cut short", PictureKind::Bitmap, bmp.left(bmp.size() - 20), false, PictureFault::Damaged,
       "damaged BMP: cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Path("CASE.BPF");
    // Every case writes to the same path, so the previous case's file is removed first; without
    // this, "no file" would only hold because it runs first.
    QFile::remove(path);
    if (c.kind != PictureKind::None) {
      ASSERT_TRUE(WritePictureFile(path, c.kind, c.bytes));
    } else if (!c.bytes.isNull()) {
      WriteRaw(path, c.bytes);
    }
    TPicture pic;
    // PictureLoad tests as a bool and also carries a fault and a reason; only part of the reason
    // text is matched.
    const PictureLoad load = c.strict ? LoadPngFile(pic, path, PictureKey) : LoadPictureFile(pic, path, PictureKey);
    EXPECT_FALSE(load);
    EXPECT_EQ(load.Fault(), c.fault);
    EXPECT_TRUE(load.Reason().contains(QLatin1String(c.reason))) << load.Reason().toStdString();
  }
  ASSERT_TRUE(SaveImageAsPictureFile(img, Path("GOOD.BPF"), PictureKind::Png));
  TPicture pic;
  const PictureLoad loaded = LoadPictureFile(pic, Path("GOOD.BPF"), PictureKey);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(loaded.Fault(), PictureFault::None);
  // A successful load has fault None and an empty reason.
  EXPECT_TRUE(loaded.Reason().isEmpty());
}

TEST_F(Loaders, WriterReplacesAFileWhole) {
  const QString path = Path("LOGO.BPF");
  ASSERT_TRUE(SaveImageAsPictureFile(TestImage(30, 30, true), path, PictureKind::Png));
  // The second, smaller save must replace the first file entirely: the result loads as a
  // 3-pixel-wide bitmap.
  ASSERT_TRUE(SaveImageAsPictureFile(TestImage(3, 2, false), path, PictureKind::Bitmap));
  TPicture pic;
  ASSERT_TRUE(LoadPictureFile(pic, path, PictureKey));
  EXPECT_EQ(pic.Kind(), PictureKind::Bitmap);
  EXPECT_EQ(pic.Width(), 3);
  // The writer does not create missing folders; it returns false instead.
  EXPECT_FALSE(WritePictureFile(Path("no/such/folder/X.BPF"), PictureKind::Png, QByteArray("x")));
  PictureKind kind = PictureKind::None;
  QByteArray body;
  // The body comes back descrambled, so it starts with the BMP magic "BM".
  ASSERT_TRUE(ReadPictureFileBody(path, PictureKey, kind, body));
  EXPECT_EQ(kind, PictureKind::Bitmap);
  EXPECT_TRUE(body.startsWith("BM"));
}

}  // namespace
