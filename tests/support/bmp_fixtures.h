#pragma once
// BMP bodies for the loader tests, made here rather than shipped: valid ones
// in each layout the reader takes, with the picture each must give, and
// damaged ones, each cut short or saying in its headers what the file does
// not hold.
#include <QByteArray>
#include <QImage>
#include <vector>

namespace bmpfix {

struct Valid {
  const char* name;
  QByteArray bytes;
  QImage expected;  // compare in Format_RGB32
};

struct Damaged {
  const char* name;
  QByteArray bytes;
};

std::vector<Valid> ValidBmps();
std::vector<Damaged> DamagedBmps();

}  // namespace bmpfix
