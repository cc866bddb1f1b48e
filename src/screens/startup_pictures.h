#pragma once
// Every picture the four screens' layouts load, in the order the first
// show lays the screens out (logo, menu, results, ticket): what the
// start-up decodes ahead.
#include <vector>

#include "shell/picture_cache.h"

std::vector<LayoutPictureName> AllStartupPictures();
