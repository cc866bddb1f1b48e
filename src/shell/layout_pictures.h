#pragma once
// Loading the pictures of the current layout. On a dense monitor the copy
// drawn for it is tried first and, once loaded, carries its ratio (so it
// lays out at the plain copy's size and draws 1:1 on the device); the plain
// copy in the layout folder stands in when the dense one is missing or
// unreadable. Like the loaders underneath, these report nothing: a failure
// means neither copy loaded (its reason is the plain copy's), and the
// caller reports the file name.
// The screens load through picture_cache.h (LoadLayoutPicture,
// LoadLayoutPng), which takes a picture from the start-up's cache while
// it is open.
#include <QString>
#include <vector>

#include "assets/picturefile.h"

class TPicture;
struct LayoutValues;
struct ScaleFactor;

// Sets the dense folder and ratio of v for the factor f (none for 1).
void UseDensePictures(LayoutValues& v, const ScaleFactor& f);

// Where a layout picture is looked for, in this order: its dense copy (when
// the layout has a dense folder) and its plain copy. Read from the layout
// values on the GUI thread; loading from it touches nothing shared, so a
// worker thread may do it.
struct LayoutPicturePlaces {
  QString dense;  // empty: no dense copy is tried
  double denseRatio = 1.0;
  QString plain;
};
LayoutPicturePlaces PlacesOfLayoutPicture(const QString& name);
// The load behind LoadLayoutPicture (strictPng false) and LoadLayoutPng
// (true); the paths it opened are added to tried when given.
PictureLoad LoadLayoutPictureFrom(TPicture& target, const LayoutPicturePlaces& places, bool strictPng,
                                  std::vector<QString>* tried = nullptr);
