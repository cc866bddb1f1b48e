#pragma once
// Loading the pictures of the current layout. On a dense monitor the copy
// drawn for it is tried first and, once loaded, carries its ratio (so it
// lays out at the plain copy's size and draws 1:1 on the device); the plain
// copy in the layout folder stands in when the dense one is missing or
// unreadable. Like the loaders underneath, these report nothing: a false
// result means neither copy loaded, and the caller reports the file name.
#include <QString>

class TPicture;
struct LayoutValues;
struct ScaleFactor;

// LoadPictureFile of LayoutFolder + name (either kind).
bool LoadLayoutPicture(TPicture& picture, const QString& name);
// LoadPngFile of LayoutFolder + name (the strict PNG kind, for strips).
bool LoadLayoutPng(TPicture& png, const QString& name);

// Sets the dense folder and ratio of v for the factor f (none for 1).
void UseDensePictures(LayoutValues& v, const ScaleFactor& f);
