#include "support/bmp_fixtures.h"

#include <QBuffer>
#include <cstdint>
#include <cstring>

namespace bmpfix {
namespace {

void Put32(QByteArray& b, int at, int64_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
}
void Put16(QByteArray& b, int at, int v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

template <typename Edit>
QByteArray With(QByteArray b, Edit edit) {
  edit(b);
  return b;
}

// Every pixel differs from its neighbours, so a row read from the wrong
// place shows.
QImage Sample(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 19) & 255, (y * 23) & 255, (x * y * 7 + 40) & 255));
  return img;
}

QImage Indexed(int w, int h, int colours, int (*index)(int x, int y)) {
  QImage img(w, h, QImage::Format_Indexed8);
  // The row padding too (fill() leaves it), which Qt's writer copies out.
  std::memset(img.bits(), 0, static_cast<std::size_t>(img.sizeInBytes()));
  img.setColorCount(colours);
  for (int i = 0; i < colours; ++i) img.setColor(i, qRgb((i * 6) & 255, 255 - ((i * 5) & 255), (i * 37) & 255));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, static_cast<uint>(index(x, y)));
  return img;
}

// Qt's own writing, which is also how the art pipeline writes its bitmaps.
QByteArray Encode(const QImage& img) {
  QByteArray b;
  QBuffer buf(&b);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "BMP");
  return b;
}

// An info-header (40-byte) BMP assembled field by field.
QByteArray InfoBmp(int w, int h, int bits, uint32_t compression, const QImage& palette, const QByteArray& pixels) {
  const int entries = palette.colorCount();
  const int offset = 14 + 40 + 4 * entries;
  QByteArray b(offset, '\0');
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, offset + pixels.size());
  Put32(b, 10, offset);
  Put32(b, 14, 40);
  Put32(b, 18, w);
  Put32(b, 22, h);
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  Put32(b, 30, compression);
  Put32(b, 34, pixels.size());
  Put32(b, 46, entries);
  for (int i = 0; i < entries; ++i) {
    const QRgb c = palette.color(i);
    b[54 + 4 * i] = static_cast<char>(qBlue(c));
    b[55 + 4 * i] = static_cast<char>(qGreen(c));
    b[56 + 4 * i] = static_cast<char>(qRed(c));
  }
  return b + pixels;
}

QByteArray Bytes(std::initializer_list<int> v) {
  QByteArray b;
  for (int x : v) b.append(static_cast<char>(x));
  return b;
}

// 4 x 3, three colours, every run-length form: a run, an absolute stretch
// with its padding byte, line ends and the end mark.
const QImage& RleImage() {
  static const QImage img = Indexed(4, 3, 3, [](int x, int y) {
    static const int rows[3][4] = {{0, 0, 2, 2}, {2, 0, 1, 2}, {1, 1, 1, 1}};
    return rows[y][x];
  });
  return img;
}
QByteArray Rle() {
  // Bottom row first.
  return InfoBmp(4, 3, 8, 1, RleImage(), Bytes({4, 1, 0, 0, 0, 3, 2, 0, 1, 0, 1, 2, 0, 0, 2, 0, 2, 2, 0, 1}));
}

}  // namespace

std::vector<Valid> ValidBmps() {
  std::vector<Valid> v;
  const QImage sample = Sample(13, 9);  // odd width: every 24-bit row is padded
  const QByteArray bmp24 = Encode(sample);
  v.push_back({"24-bit, bottom-up", bmp24, sample});

  // The same rows stored top first, which a negative height says.
  QByteArray topDown = bmp24.left(54);
  Put32(topDown, 22, -9);
  const int row = 40;
  for (int y = 8; y >= 0; --y) topDown += bmp24.mid(54 + y * row, row);
  v.push_back({"24-bit, top-down", topDown, sample});

  v.push_back({"24-bit, bytes after the end the size field gives", bmp24 + QByteArray(10, '\x5a'), sample});

  const QImage pal8 = Indexed(13, 9, 40, [](int x, int y) { return (x + 3 * y) % 40; });
  v.push_back({"8-bit, 40 colours", Encode(pal8), pal8});
  const QImage pal4 = Indexed(13, 9, 16, [](int x, int y) { return (x * y + x) % 16; });
  v.push_back({"4-bit, 16 colours", Encode(pal4), pal4});
  QImage mono(13, 9, QImage::Format_Mono);
  std::memset(mono.bits(), 0, static_cast<std::size_t>(mono.sizeInBytes()));
  mono.setColorCount(2);
  mono.setColor(0, qRgb(0, 0, 0));
  mono.setColor(1, qRgb(255, 255, 255));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) mono.setPixel(x, y, (x + y) % 3 == 0 ? 1 : 0);
  v.push_back({"1-bit", Encode(mono), mono});

  // OS/2 core header: 16-bit sides and a colour table of 3-byte entries,
  // as many as the bit count allows.
  {
    const QImage img = Indexed(5, 3, 16, [](int x, int y) { return (x + 2 * y) % 16; });
    QByteArray b(14 + 12, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 14, 12);
    Put16(b, 18, 5);
    Put16(b, 20, 3);
    Put16(b, 22, 1);
    Put16(b, 24, 4);
    for (int i = 0; i < 16; ++i) {
      const QRgb c = img.color(i);
      b += Bytes({qBlue(c), qGreen(c), qRed(c)});
    }
    Put32(b, 10, b.size());
    for (int y = 2; y >= 0; --y) {
      QByteArray r(4, '\0');  // 5 pixels of 4 bits, padded to 4 bytes
      for (int x = 0; x < 5; ++x) r[x / 2] = static_cast<char>(r[x / 2] | (img.pixelIndex(x, y) << (x % 2 ? 0 : 4)));
      b += r;
    }
    Put32(b, 2, b.size());
    v.push_back({"4-bit, OS/2 core header", b, img});
  }

  v.push_back({"8-bit run-length", Rle(), RleImage()});
  // A run, then a jump over the rest of the row and one more, one pixel, and
  // the end mark well before the last row: what is jumped over takes the
  // first colour.
  {
    const QImage img = Indexed(4, 3, 3, [](int x, int y) {
      static const int rows[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 2}, {1, 1, 0, 0}};
      return rows[y][x];
    });
    v.push_back(
        {"8-bit run-length with skipped pixels", InfoBmp(4, 3, 8, 1, img, Bytes({2, 1, 0, 2, 1, 1, 1, 2, 0, 1})), img});
  }
  return v;
}

std::vector<Damaged> DamagedBmps() {
  const QByteArray bmp24 = Encode(Sample(13, 9));
  const int n = static_cast<int>(bmp24.size());
  const QByteArray bmp8 = Encode(Indexed(13, 9, 40, [](int x, int y) { return (x + 3 * y) % 40; }));
  const QByteArray rle = Rle();
  return {
      {"cut in half", bmp24.left(n / 2)},
      {"cut by one byte", bmp24.chopped(1)},
      {"cut in half, size field made to match", With(bmp24.left(n / 2), [&](QByteArray& b) { Put32(b, 2, n / 2); })},
      {"cut inside the info header", With(bmp24.left(30), [](QByteArray& b) { Put32(b, 2, 30); })},
      {"size field larger than the file", With(bmp24, [&](QByteArray& b) { Put32(b, 2, n + 1); })},
      {"pixel offset past the end", With(bmp24, [&](QByteArray& b) { Put32(b, 10, n + 100); })},
      {"pixel offset inside the headers", With(bmp24, [](QByteArray& b) { Put32(b, 10, 40); })},
      {"zero width", With(bmp24, [](QByteArray& b) { Put32(b, 18, 0); })},
      {"negative width", With(bmp24, [](QByteArray& b) { Put32(b, 18, -13); })},
      {"zero height", With(bmp24, [](QByteArray& b) { Put32(b, 22, 0); })},
      {"32-bit count on a 24-bit body", With(bmp24, [](QByteArray& b) { Put16(b, 28, 32); })},
      {"unknown header size", With(bmp24, [](QByteArray& b) { Put32(b, 14, 44); })},
      {"run-length compression on a 24-bit body", With(bmp24, [](QByteArray& b) { Put32(b, 30, 1); })},
      {"colour table of more than 256 entries", With(bmp8, [](QByteArray& b) { Put32(b, 46, 300); })},
      {"colour table running into the pixels", With(bmp8, [](QByteArray& b) { Put32(b, 46, 256); })},
      {"run-length data longer than the file", With(rle, [](QByteArray& b) { Put32(b, 34, 100); })},
      {"top-down run-length", With(rle, [](QByteArray& b) { Put32(b, 22, -3); })},
  };
}

}  // namespace bmpfix
