// A pinned folder's files are read as they were at the pin: a package
// upgrade renames new files over the old names, or removes them, under a
// running trainer.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

#include "assets/picture.h"
#include "assets/picturefile.h"
#include "assets/pinned_files.h"

namespace {

QImage Filled(int side, QRgb colour) {
  QImage img(side, side, QImage::Format_ARGB32);
  img.fill(colour);
  return img;
}

int WidthOf(const QString& path) {
  TPicture p;
  return LoadPictureFile(p, path, PictureKey) ? p.Width() : -1;
}

class Pinned : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString folder;
  void SetUp() override {
    folder = dir.filePath("FORM.A");
    ASSERT_TRUE(QDir().mkpath(folder));
  }
  void TearDown() override { pinned::UnpinAll(); }
  QString At(const char* name) const { return folder + "/" + name; }
  // As dpkg puts a file down: written aside, then renamed over the name
  // (aside under the same name, which the picture's scrambling depends on).
  void Replace(const char* name, int side) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("unpacked")));
    const QString aside = dir.filePath("unpacked/") + name;
    ASSERT_TRUE(SaveImageAsPictureFile(Filled(side, qRgb(200, 0, 0)), aside, PictureKind::Png));
    ASSERT_EQ(std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(At(name)).constData()), 0);
  }
};

TEST_F(Pinned, FilesAreReadAsTheyWereAtThePin) {
  ASSERT_TRUE(SaveImageAsPictureFile(Filled(4, qRgb(0, 0, 200)), At("A.BPF"), PictureKind::Png));
  ASSERT_TRUE(SaveImageAsPictureFile(Filled(5, qRgb(0, 0, 200)), At("B.BPF"), PictureKind::Png));
  pinned::PinFolder(folder + "/");  // a folder named with its separator, as the layout's are
  Replace("A.BPF", 6);
  ASSERT_TRUE(QFile::remove(At("B.BPF")));
  EXPECT_EQ(WidthOf(At("A.BPF")), 4);
  EXPECT_EQ(WidthOf(At("B.BPF")), 5);
  // A name that came after the pin is read as it is now.
  ASSERT_TRUE(SaveImageAsPictureFile(Filled(7, qRgb(0, 0, 200)), At("C.BPF"), PictureKind::Png));
  EXPECT_EQ(WidthOf(At("C.BPF")), 7);
  struct stat st {};
  EXPECT_TRUE(pinned::Stat(At("B.BPF"), &st));
  // Unpinned, every name means the file there now.
  pinned::UnpinAll();
  EXPECT_EQ(WidthOf(At("A.BPF")), 6);
  EXPECT_EQ(WidthOf(At("B.BPF")), -1);
  EXPECT_FALSE(pinned::Stat(At("B.BPF"), &st));
}

TEST_F(Pinned, OnlyRegularFilesOfTheFolderItselfArePinned) {
  ASSERT_TRUE(QDir().mkpath(At("sub")));
  ASSERT_TRUE(SaveImageAsPictureFile(Filled(4, qRgb(0, 0, 200)), At("sub") + "/D.BPF", PictureKind::Png));
  pinned::PinFolder(folder);
  EXPECT_EQ(pinned::Descriptor(At("sub")), -1);
  EXPECT_EQ(pinned::Descriptor(At("sub") + "/D.BPF"), -1);
  pinned::PinFolder(dir.filePath("no-such-folder"));  // nothing, and no failure
  EXPECT_EQ(pinned::Descriptor(dir.filePath("no-such-folder/A.BPF")), -1);
}

}  // namespace
