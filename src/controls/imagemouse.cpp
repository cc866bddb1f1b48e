#include "controls/imagemouse.h"

TImageMouse::TImageMouse(QWidget* parent) : TImage(parent) {}
