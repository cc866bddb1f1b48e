#include "shell/layout_pictures.h"

#include "assets/picturefile.h"
#include "shell/display_scale.h"
#include "shell/layout.h"

LayoutPicturePlaces PlacesOfLayoutPicture(const QString& name) {
  const LayoutValues& v = Layout();
  LayoutPicturePlaces places;
  if (!v.DenseLayoutFolder.isEmpty() && v.DenseRatio > 1.0) {
    places.dense = v.ProgramFolder + v.DenseLayoutFolder + name;
    places.denseRatio = v.DenseRatio;
  }
  places.plain = LayoutFile(name);
  return places;
}

PictureLoad LoadLayoutPictureFrom(TPicture& target, const LayoutPicturePlaces& places, bool strictPng,
                                  std::vector<QString>* tried) {
  using Loader = PictureLoad (*)(TPicture&, const QString&, uint16_t);
  const Loader load = strictPng ? LoadPngFile : LoadPictureFile;
  if (!places.dense.isEmpty()) {
    // Loaded aside and handed over with its ratio in one change, so a
    // control sized to its picture never sees the dense pixel size, and a
    // failure here leaves the target for the plain copy.
    TPicture dense;
    if (tried != nullptr) tried->push_back(places.dense);
    if (load(dense, places.dense, PictureKey)) {
      dense.SetRatio(places.denseRatio);
      target = dense;
      return {};
    }
  }
  if (tried != nullptr) tried->push_back(places.plain);
  return load(target, places.plain, PictureKey);
}

void UseDensePictures(LayoutValues& v, const ScaleFactor& f) {
  v.DenseLayoutFolder = f.DenseFolder(v.LayoutFolder);
  v.DenseRatio = v.DenseLayoutFolder.isEmpty() ? 1.0 : f.Value();
}
