// bpfpack pack   <in.png|in.bmp> <out/NAME.BPF>
// bpfpack unpack <in.BPF> <out.png|out.bmp>
//
// pack: the input's own bytes become the body (nothing is re-encoded); its
// kind comes from its content, and the output's file name sets the
// keystream, so write it under the name the program will load. The body is
// checked with the program's own decoder before anything is written.
// unpack: writes the plain body back out, for inspection, when it decodes
// as the program would load it; a body that does not (a damaged file, or one
// renamed after packing, whose keystream then no longer fits) is reported
// and nothing is written.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cstdio>

#include "assets/picturefile.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: bpfpack pack <in.png|in.bmp> <out/NAME.BPF>\n"
               "       bpfpack unpack <in.BPF> <out.png|out.bmp>\n");
  return 2;
}

int Fail(const QString& msg) {
  std::fprintf(stderr, "bpfpack: %s\n", qPrintable(msg));
  return 1;
}

bool ReadAll(const QString& path, QByteArray& out) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  out = f.readAll();
  return f.error() == QFileDevice::NoError;
}

int Pack(const QString& in, const QString& out) {
  QByteArray body;
  if (!ReadAll(in, body)) return Fail("cannot read " + in);
  static const QByteArray kPngMagic("\x89PNG\r\n\x1a\n", 8);
  PictureKind kind = PictureKind::None;
  TPicture check;
  const auto* d = reinterpret_cast<const uint8_t*>(body.constData());
  if (body.startsWith(kPngMagic)) {
    kind = PictureKind::Png;
    // Strict: a file the sprite strips would refuse never ships.
    if (!DecodePng(d, static_cast<std::size_t>(body.size()), true, check))
      return Fail(in + " is not a PNG file the program can decode");
  } else if (body.startsWith("BM")) {
    kind = PictureKind::Bitmap;
    if (!DecodeBmp(d, static_cast<std::size_t>(body.size()), check))
      return Fail(in + " is not a BMP file the program can read");
  } else {
    return Fail(in + " is neither a PNG nor a BMP file");
  }
  QDir().mkpath(QFileInfo(out).absolutePath());
  if (!WritePictureFile(out, kind, body)) return Fail("cannot write " + out);
  TPicture back;
  if (!LoadPictureFile(back, out, PictureKey) || back.Width() != check.Width() ||
      back.Height() != check.Height())
    return Fail("written file " + out + " does not load back");
  return 0;
}

int Unpack(const QString& in, const QString& out) {
  PictureKind kind = PictureKind::None;
  QByteArray body;
  if (!ReadPictureFileBody(in, PictureKey, kind, body))
    return Fail(in + " is missing, unreadable or not a picture file");
  // The same decoders as the program's picture load, PNG CRCs unchecked.
  TPicture check;
  const auto* d = reinterpret_cast<const uint8_t*>(body.constData());
  const auto n = static_cast<std::size_t>(body.size());
  const bool png = kind == PictureKind::Png;
  if (!(png ? DecodePng(d, n, false, check) : DecodeBmp(d, n, check)))
    return Fail(in + ": the body is not a valid " + (png ? "PNG" : "BMP") +
                " file (the file is damaged, or was renamed after packing: the keystream follows the "
                "file name); nothing written");
  QSaveFile f(out);
  if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size() || !f.commit())
    return Fail("cannot write " + out);
  std::printf("%s: %s body, %lld bytes\n", qPrintable(in), kind == PictureKind::Png ? "PNG" : "BMP",
              static_cast<long long>(body.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) return Usage();
  if (args[1] == QLatin1String("pack")) return Pack(args[2], args[3]);
  if (args[1] == QLatin1String("unpack")) return Unpack(args[2], args[3]);
  return Usage();
}
