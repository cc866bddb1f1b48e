// On a dense monitor the screens lay out exactly as on a plain one (in
// logical pixels), and every picture they show is the copy drawn for the
// monitor's factor. Real widgets on the offscreen platform with the shipped
// program folder: the logo, the menu, the results and the ticket with its
// first question, laid out for a logical 1920x1080 monitor with plain
// pictures and again with each dense folder.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <string>

#include "controls/image.h"
#include "questionbank/tickets_db.h"
#include "screens/form_finish.h"
#include "screens/form_logo.h"
#include "screens/form_menu.h"
#include "screens/form_ticket.h"
#include "shell/display_scale.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"
#include "support/fake_main_window.h"
#include "support/fake_platform.h"

namespace {

struct Shown {
  QRect geometry;
  bool hasPicture = false;
  double ratio = 1.0;
};
using Screens = std::map<std::string, Shown>;

QString ProgramDir() {
  const char* dir = std::getenv("BRIMVALE_PROGRAM_DIR");
  return dir ? QString::fromLocal8Bit(dir) + QLatin1Char('/') : QString();
}

// Every widget of the four screens, by page and name, after their layouts
// and the start of a ticket.
Screens LayOut(const ScaleFactor& f, std::vector<std::string>& reports) {
  LayoutValues& v = Layout();
  v = LayoutValues{};
  EXPECT_TRUE(ChooseLayout({{0, 0, 1920, 1080, true}}, v));
  v.LayoutScale = v.DesignScale();
  v.ProgramFolder = ProgramDir();
  UseDensePictures(v, f);
  DataModule_DB().Close();
  DataModule_DB().SetProgramFolder(v.ProgramFolder);

  fake::FakePlatform platform;
  fake::MainWindow main;
  auto* logo = new TFormLogo;
  auto* menu = new TFormMenu;
  auto* ticket = new TFormTicket;
  auto* finish = new TFormFinish;
  for (QWidget* page : {static_cast<QWidget*>(logo), static_cast<QWidget*>(menu), static_cast<QWidget*>(ticket),
                        static_cast<QWidget*>(finish)})
    main.AddPage(page);
  main.Install();
  logo->LayoutLogo();
  menu->LayoutMenu();
  finish->LayoutFinish();
  ticket->LayoutTicket();
  DataModule_DB().OpenQuestionBank();
  ticket->PrepareTicket();
  finish->ShowResults(ticket->State());

  Screens s;
  for (QWidget* page : {static_cast<QWidget*>(logo), static_cast<QWidget*>(menu), static_cast<QWidget*>(ticket),
                        static_cast<QWidget*>(finish)}) {
    for (QWidget* w : page->findChildren<QWidget*>()) {
      Shown shown{w->geometry()};
      if (auto* image = qobject_cast<TImage*>(w); image != nullptr && !image->Picture().IsEmpty()) {
        shown.hasPicture = true;
        shown.ratio = image->Picture().Ratio();
      }
      s[page->objectName().toStdString() + "/" + w->objectName().toStdString()] = shown;
    }
  }
  for (const auto& r : main.reports) reports.push_back(r.message.toStdString());
  ticket->Timer_Control_Time_Limit->stop();
  DataModule_DB().Close();
  return s;
}

TEST(DenseScreens, LayOutAsOnAPlainMonitorWithEveryPictureDrawnForTheFactor) {
  ASSERT_FALSE(ProgramDir().isEmpty()) << "BRIMVALE_PROGRAM_DIR is not set";
  std::vector<std::string> reports;
  const Screens plain = LayOut(ScaleFactor{}, reports);
  ASSERT_TRUE(reports.empty()) << reports.front();
  int pictures = 0;
  for (const auto& [name, shown] : plain) {
    pictures += shown.hasPicture;
    EXPECT_DOUBLE_EQ(shown.ratio, 1.0) << name;
  }
  ASSERT_GT(pictures, 40);  // the screens' pictures are there to compare

  for (const ScaleFactor f : {ScaleFactor{4, 3}, ScaleFactor{2, 1}}) {
    const Screens dense = LayOut(f, reports);
    ASSERT_TRUE(reports.empty()) << reports.front();
    ASSERT_EQ(dense.size(), plain.size());
    for (const auto& [name, shown] : dense) {
      const Shown& was = plain.at(name);
      EXPECT_EQ(shown.geometry, was.geometry) << name << " at " << f.num << "/" << f.den;
      EXPECT_EQ(shown.hasPicture, was.hasPicture) << name;
      if (shown.hasPicture) {
        EXPECT_DOUBLE_EQ(shown.ratio, f.Value()) << name << " is not the dense copy";
      }
    }
  }
  Layout() = LayoutValues{};
}

}  // namespace
