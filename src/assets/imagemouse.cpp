/*
 * Constructs a TImageMouse by passing its parent widget straight to TImage.
 */
#include "assets/imagemouse.h"

TImageMouse::TImageMouse(QWidget* parent) : TImage(parent) {}
