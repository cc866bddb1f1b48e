// libFuzzer target of the picture loaders. Each input goes through a
// temporary file three ways: as it stands (signature and descrambling
// included), and wrapped as the body of a PNG-kind and of a BMP-kind
// picture file, so that plain PNG and BMP seeds reach the decoders.
//
//   build/fuzz/fuzz/fuzz_pictures -max_total_time=3600 CORPUS_DIR tests/data/pngsuite/png
#include <unistd.h>
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/keystream.h"
#include "assets/picturefile.h"

namespace {

const QString& TempPath() {
  static const QString path = [] {
    char tmpl[] = "/tmp/fuzz_pictures.XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) std::abort();
    return QString::fromLocal8Bit(dir) + "/FUZZ.BPF";
  }();
  return path;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
  if (!f) std::abort();
  if (!bytes.isEmpty() && std::fwrite(bytes.constData(), 1, bytes.size(), f) != size_t(bytes.size())) std::abort();
  std::fclose(f);
}

void LoadBoth(const QString& path) {
  TPicture pic, png;
  if (LoadPictureFile(pic, path, PictureKey) && (pic.IsEmpty() || pic.Kind() == PictureKind::None)) std::abort();
  if (LoadPngFile(png, path, PictureKey) && png.Kind() != PictureKind::Png) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString& path = TempPath();
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  WriteFile(path, input);
  LoadBoth(path);
  for (bpf::SignatureKind kind : {bpf::SignatureKind::Png, bpf::SignatureKind::Bmp}) {
    WriteFile(path, bpf::ScramblePictureFile(input, kind, path, PictureKey));
    LoadBoth(path);
  }
  return 0;
}
