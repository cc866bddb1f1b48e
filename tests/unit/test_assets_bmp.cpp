// BMP bodies: each layout the reader takes loads to its own pixels, and a
// body whose headers disagree with the file fails and clears the target,
// both when decoded alone and when loaded as a picture file.
#include <gtest/gtest.h>
#include <QImage>
#include <QTemporaryDir>

#include "assets/picturefile.h"
#include "support/bmp_fixtures.h"

namespace {

const uint8_t* Data(const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); }

TPicture Marker() {
  TPicture p;
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(Qt::green);
  p.SetBitmap(img);
  return p;
}

TEST(BmpBodies, EachLayoutLoadsToItsPixels) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("ANICUR.BPF"));
  for (const bmpfix::Valid& c : bmpfix::ValidBmps()) {
    SCOPED_TRACE(c.name);
    const QImage want = c.expected.convertToFormat(QImage::Format_RGB32);
    TPicture pic;
    ASSERT_TRUE(DecodeBmp(Data(c.bytes), static_cast<std::size_t>(c.bytes.size()), pic));
    EXPECT_EQ(pic.Kind(), PictureKind::Bitmap);
    EXPECT_EQ(pic.Image().convertToFormat(QImage::Format_RGB32), want);

    ASSERT_TRUE(WritePictureFile(path, PictureKind::Bitmap, c.bytes));
    TPicture loaded;
    ASSERT_TRUE(LoadPictureFile(loaded, path, PictureKey));
    EXPECT_EQ(loaded.Image().convertToFormat(QImage::Format_RGB32), want);
  }
}

TEST(BmpBodies, DamagedBodiesFailAndClearThePicture) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("DIGTM.BPF"));
  for (const bmpfix::Damaged& c : bmpfix::DamagedBmps()) {
    SCOPED_TRACE(c.name);
    TPicture pic = Marker();
    EXPECT_FALSE(DecodeBmp(Data(c.bytes), static_cast<std::size_t>(c.bytes.size()), pic));
    EXPECT_TRUE(pic.IsEmpty());

    ASSERT_TRUE(WritePictureFile(path, PictureKind::Bitmap, c.bytes));
    TPicture loaded = Marker();
    EXPECT_FALSE(LoadPictureFile(loaded, path, PictureKey));
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_EQ(loaded.Kind(), PictureKind::None);
  }
}

}  // namespace
