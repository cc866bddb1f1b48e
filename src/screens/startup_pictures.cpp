/*
 * Joins the four screens' start-up lists into one vector, screen by screen in the listed order,
 * keeping any name that appears in more than one.
 */
#include "screens/startup_pictures.h"

#include "screens/form_finish.h"
#include "screens/form_logo.h"
#include "screens/form_menu.h"
#include "screens/form_ticket.h"

std::vector<LayoutPictureName> AllStartupPictures() {
  std::vector<LayoutPictureName> all;
  for (const auto& screen : {TFormLogo::StartupPictures(), TFormMenu::StartupPictures(), TFormFinish::StartupPictures(),
                             TFormTicket::StartupPictures()})
    all.insert(all.end(), screen.begin(), screen.end());
  return all;
}
