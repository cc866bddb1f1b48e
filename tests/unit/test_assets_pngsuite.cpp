// The public PNG test suite, each file wrapped as a picture file: every
// valid PNG decodes through both loaders to the reference pixels, every
// corrupt one fails cleanly, and the BMP copies load as bitmaps.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "assets/picturefile.h"

namespace {

// CTest names the source folder; run by hand, this file's own place does.
QString SuiteDir() {
  const QByteArray src = qgetenv("BRIMVALE_SOURCE_DIR");
  const QString root =
      src.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../.." : QString::fromLocal8Bit(src);
  return root + "/tests/data/pngsuite";
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QStringList Files(const QString& sub, const QString& pattern) {
  return QDir(SuiteDir() + "/" + sub).entryList({pattern}, QDir::Files, QDir::Name);
}

// RGBA bytes, row by row. 16-bit files have an 8-bit reference of their
// own, or else a 16-bit one, which is taken by its high bytes.
std::vector<uint8_t> Reference(const QString& base) {
  QString path = SuiteDir() + "/json/" + base + "_to8.json";
  if (!QFile::exists(path)) path = SuiteDir() + "/json/" + base + ".json";
  const QJsonArray a = QJsonDocument::fromJson(ReadFile(path)).array();
  int maxValue = 0;
  for (const auto& v : a) maxValue = std::max(maxValue, v.toInt());
  const int shift = maxValue > 255 ? 8 : 0;
  std::vector<uint8_t> out;
  out.reserve(a.size());
  for (const auto& v : a) out.push_back(static_cast<uint8_t>(v.toInt() >> shift));
  return out;
}

// Counts the pixels that differ from the reference by more than tol in a
// channel. A pixel transparent in both has no colour to compare.
int Mismatches(const TPicture& pic, const std::vector<uint8_t>& ref, int tol, QString* first) {
  const QImage& img = pic.Image();
  if (static_cast<std::size_t>(img.width()) * img.height() * 4 != ref.size()) return -1;
  int bad = 0;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      const std::size_t i = (static_cast<std::size_t>(y) * img.width() + x) * 4;
      const int a = img.hasAlphaChannel() ? qAlpha(p) : 255;
      auto off = [tol](int got, int want) { return std::abs(got - want) > tol; };
      const bool clear = a == 0 && ref[i + 3] == 0;
      if (off(a, ref[i + 3]) ||
          (!clear && (off(qRed(p), ref[i]) || off(qGreen(p), ref[i + 1]) || off(qBlue(p), ref[i + 2])))) {
        if (bad++ == 0 && first)
          *first = QString("(%1,%2) got %3,%4,%5,%6 want %7,%8,%9,%10")
                       .arg(x)
                       .arg(y)
                       .arg(qRed(p))
                       .arg(qGreen(p))
                       .arg(qBlue(p))
                       .arg(a)
                       .arg(ref[i])
                       .arg(ref[i + 1])
                       .arg(ref[i + 2])
                       .arg(ref[i + 3]);
      }
    }
  }
  return bad;
}

class PngSuite : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Wraps a suite file as a picture file named like it, with .BPF.
  QString Wrap(const QString& sub, const QString& file, PictureKind kind) {
    const QString out = dir_.filePath(file.section('.', 0, 0) + ".BPF");
    EXPECT_TRUE(WritePictureFile(out, kind, ReadFile(SuiteDir() + "/" + sub + "/" + file)));
    return out;
  }
  QTemporaryDir dir_;
};

TEST_F(PngSuite, SuiteIsPresent) {
  EXPECT_GE(Files("png", "[!x]*.png").size(), 150);
  EXPECT_GE(Files("png", "x*.png").size(), 10);
  EXPECT_GE(Files("bmp", "*.bmp").size(), 150);
}

TEST_F(PngSuite, ValidFilesDecodeToReferencePixelsThroughBothLoaders) {
  for (const QString& f : Files("png", "[!x]*.png")) {
    SCOPED_TRACE(f.toStdString());
    const QString base = f.section('.', 0, 0);
    const std::vector<uint8_t> ref = Reference(base);
    ASSERT_FALSE(ref.empty());
    const QString bpf = Wrap("png", f, PictureKind::Png);
    const QByteArray before = ReadFile(bpf);

    TPicture pic, png;
    ASSERT_TRUE(LoadPictureFile(pic, bpf, PictureKey));
    ASSERT_TRUE(LoadPngFile(png, bpf, PictureKey));
    EXPECT_EQ(pic.Kind(), PictureKind::Png);
    EXPECT_EQ(png.Kind(), PictureKind::Png);
    // The colour type is the file's own (the name's fifth letter says it).
    EXPECT_EQ(pic.PngColorType(), base.mid(4, 1).toInt());
    // The 8-bit references of 16-bit files were rounded inconsistently
    // (some values down, some to nearest); the loaders keep the high byte.
    const int tol = base.endsWith("16") ? 1 : 0;
    QString where;
    EXPECT_EQ(Mismatches(pic, ref, tol, &where), 0) << where.toStdString();
    EXPECT_EQ(Mismatches(png, ref, tol, &where), 0) << where.toStdString();
    EXPECT_EQ(ReadFile(bpf), before);
  }
}

// The suite's files whose only fault is a wrong CRC, with the file they
// were made from.
const std::map<QString, QString> kBadCrcOnly = {{"xcsn0g01.png", "basn0g01"},   // IDAT
                                                {"xhdn0g08.png", "basn0g08"}};  // IHDR

TEST_F(PngSuite, CorruptFilesFailCleanlyThroughBothLoaders) {
  for (const QString& f : Files("png", "x*.png")) {
    if (kBadCrcOnly.count(f)) continue;
    SCOPED_TRACE(f.toStdString());
    const QString bpf = Wrap("png", f, PictureKind::Png);
    TPicture pic, png;
    pic.SetBitmap(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_FALSE(LoadPictureFile(pic, bpf, PictureKey));
    EXPECT_TRUE(pic.IsEmpty());
    EXPECT_EQ(pic.Kind(), PictureKind::None);
    EXPECT_FALSE(LoadPngFile(png, bpf, PictureKey));
  }
}

TEST_F(PngSuite, WrongCrcLoadsLenientlyAndFailsStrictly) {
  for (const auto& [f, original] : kBadCrcOnly) {
    SCOPED_TRACE(f.toStdString());
    const QString bpf = Wrap("png", f, PictureKind::Png);
    TPicture pic, png;
    ASSERT_TRUE(LoadPictureFile(pic, bpf, PictureKey));
    QString where;
    EXPECT_EQ(Mismatches(pic, Reference(original), 0, &where), 0) << where.toStdString();
    EXPECT_FALSE(LoadPngFile(png, bpf, PictureKey));
  }
}

TEST_F(PngSuite, BmpCopiesLoadAsBitmaps) {
  for (const QString& f : Files("bmp", "*.bmp")) {
    SCOPED_TRACE(f.toStdString());
    const QString bpf = Wrap("bmp", f, PictureKind::Bitmap);
    TPicture pic;
    ASSERT_TRUE(LoadPictureFile(pic, bpf, PictureKey));
    EXPECT_EQ(pic.Kind(), PictureKind::Bitmap);
    EXPECT_EQ(pic.PngColorType(), -1);
    // The same pixels as the PNG it was made from.
    QString where;
    EXPECT_EQ(Mismatches(pic, Reference(f.section('.', 0, 0)), 0, &where), 0) << where.toStdString();
    // A BMP-kind file is not a PNG: the strict loader refuses it untouched.
    TPicture png;
    png.SetPng(QImage(3, 3, QImage::Format_RGB32), 2);
    EXPECT_FALSE(LoadPngFile(png, bpf, PictureKey));
    EXPECT_EQ(png.Width(), 3);
  }
}

}  // namespace
