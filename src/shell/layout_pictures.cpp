#include "shell/layout_pictures.h"

#include "assets/picturefile.h"
#include "shell/display_scale.h"
#include "shell/layout.h"

namespace {

using Loader = bool (*)(TPicture&, const QString&, uint16_t);

bool LoadFromLayout(TPicture& target, const QString& name, Loader load) {
  const LayoutValues& v = Layout();
  if (!v.DenseLayoutFolder.isEmpty() && v.DenseRatio > 1.0) {
    // Loaded aside and handed over with its ratio in one change, so a
    // control sized to its picture never sees the dense pixel size, and a
    // failure here leaves the target for the plain copy.
    TPicture dense;
    if (load(dense, v.ProgramFolder + v.DenseLayoutFolder + name, PictureKey)) {
      dense.SetRatio(v.DenseRatio);
      target = dense;
      return true;
    }
  }
  return load(target, LayoutFile(name), PictureKey);
}

}  // namespace

bool LoadLayoutPicture(TPicture& picture, const QString& name) { return LoadFromLayout(picture, name, LoadPictureFile); }

bool LoadLayoutPng(TPicture& png, const QString& name) { return LoadFromLayout(png, name, LoadPngFile); }

void UseDensePictures(LayoutValues& v, const ScaleFactor& f) {
  v.DenseLayoutFolder = f.DenseFolder(v.LayoutFolder);
  v.DenseRatio = v.DenseLayoutFolder.isEmpty() ? 1.0 : f.Value();
}
