/*
 * Each declared picture adds itself to its screen's list as statics are made; pictures declared
 * for Later go on no list. StartupPictures then joins the lists in screen order, keeping each
 * picture once.
 */
#include "screens/layout_picture.h"

#include <algorithm>
#include <array>

namespace screens {

namespace {

constexpr auto kScreens = static_cast<std::size_t>(FirstLoad::Later);

// Filled while the program's statics are made, before anything reads it.
std::array<std::vector<LayoutPictureName>, kScreens>& Declared() {
  // A function-local static exists before its first use, so declarations made in any file can add
  // themselves whatever order the files' statics are made in.
  static std::array<std::vector<LayoutPictureName>, kScreens> declared;
  return declared;
}

}  // namespace

template <bool Strict>
DeclaredPicture<Strict>::DeclaredPicture(FirstLoad screen, const char* file)
    : name_{QString::fromLatin1(file), Strict} {
  if (screen != FirstLoad::Later) Declared()[static_cast<std::size_t>(screen)].push_back(name_);
}

template class DeclaredPicture<false>;
template class DeclaredPicture<true>;

std::vector<LayoutPictureName> StartupPictures() {
  std::vector<LayoutPictureName> all;
  // Screens are read in enum order, so a picture shared by Menu and Ticket keeps Menu's place.
  for (const auto& screen : Declared())
    for (const LayoutPictureName& p : screen)
      if (std::find(all.begin(), all.end(), p) == all.end()) all.push_back(p);
  return all;
}

}  // namespace screens
