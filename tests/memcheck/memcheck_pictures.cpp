// Run under valgrind's memcheck (run_memcheck.sh). Valid and damaged BMP
// bodies and the PNG suite's damaged files, each written as a picture file,
// go through both loaders; every byte of every picture that loads is then
// read with a branch on its value, so memcheck reports any pixel that no
// byte of the file set. Exits non-zero when a damaged BMP loads, when a
// failed load leaves a picture behind, or when a valid BMP does not load.
//
//   memcheck_pictures <PNG suite's png folder>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>

#include "assets/picturefile.h"
#include "support/bmp_fixtures.h"

namespace {

long long oddBytes = 0;  // printed at the end, so no read can be left out

void ReadEveryByte(const TPicture& pic) {
  const QImage img = pic.Image().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    const uchar* row = img.constScanLine(y);
    for (int i = 0; i < img.width() * 4; ++i)
      if (row[i] & 1) ++oddBytes;
  }
}

// Loads path both ways; returns whether the lenient load succeeded.
bool LoadBoth(const QString& path, int& failures) {
  TPicture pic, png;
  const bool ok = static_cast<bool>(LoadPictureFile(pic, path, PictureKey));
  if (ok)
    ReadEveryByte(pic);
  else if (!pic.IsEmpty()) {
    std::printf("FAIL %s: failed load left a picture\n", qPrintable(path));
    ++failures;
  }
  if (LoadPngFile(png, path, PictureKey)) ReadEveryByte(png);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: memcheck_pictures <png suite folder>\n");
    return 2;
  }
  QTemporaryDir dir;
  if (!dir.isValid()) return 2;
  const QString path = dir.filePath(QStringLiteral("DIGTM.BPF"));
  int failures = 0, loads = 0;

  for (const bmpfix::Valid& c : bmpfix::ValidBmps()) {
    if (!WritePictureFile(path, PictureKind::Bitmap, c.bytes)) return 2;
    ++loads;
    if (!LoadBoth(path, failures)) {
      std::printf("FAIL valid BMP \"%s\" did not load\n", c.name);
      ++failures;
    }
  }
  for (const bmpfix::Damaged& c : bmpfix::DamagedBmps()) {
    if (!WritePictureFile(path, PictureKind::Bitmap, c.bytes)) return 2;
    ++loads;
    if (LoadBoth(path, failures)) {
      std::printf("FAIL damaged BMP \"%s\" loaded\n", c.name);
      ++failures;
    }
  }
  const QDir suite(QString::fromLocal8Bit(argv[1]));
  const QStringList damaged = suite.entryList({QStringLiteral("x*.png")}, QDir::Files, QDir::Name);
  if (damaged.isEmpty()) {
    std::fprintf(stderr, "no damaged PNG files in %s\n", argv[1]);
    return 2;
  }
  for (const QString& f : damaged) {
    QFile in(suite.filePath(f));
    if (!in.open(QIODevice::ReadOnly) || !WritePictureFile(path, PictureKind::Png, in.readAll())) return 2;
    ++loads;
    LoadBoth(path, failures);
  }
  std::printf("%d files loaded both ways, %lld odd bytes read, %d failures\n", loads, oddBytes, failures);
  return failures == 0 ? 0 : 1;
}
