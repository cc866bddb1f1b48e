#pragma once
// The pictures of the layout folder the screens load, each declared once at
// namespace scope beside the code that loads it, with the screen whose
// first layout loads it. The screens' loads take these declarations, not
// file names, so the list the start-up decodes ahead is the declarations
// themselves: a picture a layout loads cannot be missing from it, and a
// strip (a strict PNG) cannot be listed as a picture of either kind.
#include <QString>
#include <vector>

#include "shell/picture_cache.h"

namespace screens {

// The screens in the order the first show lays them out. Later: loaded
// only after the first show (the feedback after an answer, the review).
enum class FirstLoad { Logo, Menu, Results, Ticket, Later };

template <bool Strict>
class DeclaredPicture {
 public:
  DeclaredPicture(FirstLoad screen, const char* file);
  DeclaredPicture(const DeclaredPicture&) = delete;
  DeclaredPicture& operator=(const DeclaredPicture&) = delete;
  // Its file name in the layout folder.
  const QString& File() const { return name_.name; }
  const LayoutPictureName& Name() const { return name_; }

 private:
  LayoutPictureName name_;
};

// A picture of either kind (LoadLayoutPicture).
using Picture = DeclaredPicture<false>;
// A strip: the strict PNG kind, cut into cells (LoadLayoutPng).
using Strip = DeclaredPicture<true>;

// Every picture the four screens' first layouts load, in the order they
// lay them out, each once.
std::vector<LayoutPictureName> StartupPictures();

}  // namespace screens
