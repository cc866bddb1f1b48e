// The picture-file writer as the build runs it: pack refuses a BMP the
// program could not load, and unpack refuses a body that does not decode
// instead of writing it out.
#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "assets/picturefile.h"
#include "support/bmp_fixtures.h"

namespace {

// exitCode stays -1 when the tool does not finish within 30 s or does not exit normally, so any
// check for 0 or 1 then fails.
struct ToolRun {
  int exitCode = -1;
  QString err;
};

// Runs the built bpfpack at the path given by BRIMVALE_BPFPACK with verb, input and output, and
// keeps its exit code and standard error.
ToolRun RunBpfpack(const QString& verb, const QString& in, const QString& out) {
  QProcess p;
  p.start(QStringLiteral(BRIMVALE_BPFPACK), {verb, in, out});
  ToolRun r;
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit) return r;
  r.exitCode = p.exitCode();
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

// Returns an empty array when the file cannot be opened, so a missing output never equals a
// non-empty body.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed assertion here ends only this helper; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Each test gets its own temporary directory, removed together with the fixture.
class BpfpackTool : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(BpfpackTool, PackRefusesEveryDamagedBmpAndWritesNothing) {
  for (const bmpfix::Damaged& c : bmpfix::DamagedBmps()) {
    SCOPED_TRACE(c.name);
    // Removed before each case, so an output left by an earlier case cannot fail the no-output
    // check below.
    QFile::remove(Path("DIGTM.BPF"));
    WriteFile(Path("in.bmp"), c.bytes);
    const ToolRun r = RunBpfpack(QStringLiteral("pack"), Path("in.bmp"), Path("DIGTM.BPF"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("not a BMP file the program can read"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("DIGTM.BPF")));
  }
  // The same writer takes the valid ones.
  for (const bmpfix::Valid& c : bmpfix::ValidBmps()) {
    SCOPED_TRACE(c.name);
    WriteFile(Path("in.bmp"), c.bytes);
    // Packed under the same name it is loaded back from, since the keystream follows the file
    // name.
    EXPECT_EQ(RunBpfpack(QStringLiteral("pack"), Path("in.bmp"), Path("ANICUR.BPF")).exitCode, 0);
    TPicture pic;
    EXPECT_TRUE(LoadPictureFile(pic, Path("ANICUR.BPF"), PictureKey));
  }
}

TEST_F(BpfpackTool, UnpackRefusesABodyThatDoesNotDecode) {
  QImage img(6, 4, QImage::Format_RGB32);
  img.fill(Qt::darkCyan);
  ASSERT_TRUE(SaveImageAsPictureFile(img, Path("GOOD.BPF"), PictureKind::Png));
  ASSERT_TRUE(SaveImageAsPictureFile(img, Path("GOODBMP.BPF"), PictureKind::Bitmap));
  // The plain bodies, both as the expected unpack output and as material for building broken
  // files.
  const QByteArray bmpBody = [&] {
    PictureKind kind;
    QByteArray body;
    EXPECT_TRUE(ReadPictureFileBody(Path("GOODBMP.BPF"), PictureKey, kind, body));
    return body;
  }();
  const QByteArray pngBody = [&] {
    PictureKind kind;
    QByteArray body;
    EXPECT_TRUE(ReadPictureFileBody(Path("GOOD.BPF"), PictureKey, kind, body));
    return body;
  }();
  // Picture files whose body is not what their kind says.
  ASSERT_TRUE(QFile::copy(Path("GOOD.BPF"), Path("RENAMED.BPF")));  // another name, another keystream
  // Repacked under their own names, so the keystream fits and only the truncated body content is
  // wrong.
  ASSERT_TRUE(WritePictureFile(Path("HALFBMP.BPF"), PictureKind::Bitmap, bmpBody.left(bmpBody.size() / 2)));
  ASSERT_TRUE(WritePictureFile(Path("HALFPNG.BPF"), PictureKind::Png, pngBody.left(pngBody.size() / 2)));
  // A valid PNG body labelled as a bitmap must fail the BMP decoder.
  ASSERT_TRUE(WritePictureFile(Path("PNGASBMP.BPF"), PictureKind::Bitmap, pngBody));

  // ok says whether unpack should succeed; kind is the word expected in the error message and
  // picks which body the output is compared with.
  struct Case {
    const char* file;
    bool ok;
    const char* kind;
  } cases[] = {{"GOOD.BPF", true, "PNG"},     {"GOODBMP.BPF", true, "BMP"},  {"RENAMED.BPF", false, "PNG"},
               {"HALFBMP.BPF", false, "BMP"}, {"HALFPNG.BPF", false, "PNG"}, {"PNGASBMP.BPF", false, "BMP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString out = Path("out.body");
    // Removed first, so the existence and content checks reflect only this run.
    QFile::remove(out);
    const ToolRun r = RunBpfpack(QStringLiteral("unpack"), Path(c.file), out);
    if (c.ok) {
      EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
      EXPECT_EQ(ReadFile(out), QLatin1String(c.kind) == QLatin1String("PNG") ? pngBody : bmpBody);
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_TRUE(r.err.contains(QStringLiteral("the body is not a valid %1 file").arg(QLatin1String(c.kind))))
          << r.err.toStdString();
      EXPECT_FALSE(QFile::exists(out));
    }
  }
}

}  // namespace
