// Touch on the screens: a finger on each image button, variant label and
// click area does what a mouse click does there, and a finger that slides
// off before it lifts does what a mouse dragged off does. The real screens
// with the shipped pictures and question bank, in the stand-in main window
// on the offscreen platform; touches and clicks enter through the window
// system's input path, as they come from a touch screen and from a mouse.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPointingDevice>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

#include "controls/image.h"
#include "controls/imagemouse.h"
#include "controls/label.h"
#include "questionbank/tickets_db.h"
#include "screens/form_finish.h"
#include "screens/form_menu.h"
#include "screens/form_ticket.h"
#include "screens/screen_host.h"
#include "shell/fpagecontrol.h"
#include "shell/layout.h"
#include "sound/signals.h"
#include "support/fake_main_window.h"
#include "support/fake_platform.h"
#include "ticket/ticket_state.h"

namespace {

QString ProgramDir() { return qEnvironmentVariable("BRIMVALE_PROGRAM_DIR"); }

// The menu, ticket and results screens as the program lays them out for
// an 800x600 monitor; waits and signals do nothing.
struct Screens {
  Screens() {
    LayoutValues& v = Layout();
    v = LayoutValues{};
    ChooseLayout({{0, 0, 800, 600, true}}, v);
    v.LayoutScale = v.DesignScale();
    v.ProgramFolder = ProgramDir() + QLatin1Char('/');
    DataModule_DB().Close();
    DataModule_DB().SetProgramFolder(v.ProgramFolder);
    EnterEscReleased = true;
    SignalPlaying = false;

    menu = new TFormMenu;
    ticket = new TFormTicket;
    finish = new TFormFinish;
    main.AddPage(menu);
    main.AddPage(ticket);
    main.AddPage(finish);
    main.Install();
    App().BeginTicket = [this] {
      ++prepared;
      ticket->PrepareTicket();
    };
    App().FillResults = [this] { finish->ShowResults(ticket->State()); };
    const ScreenHooks quiet{[](int) {}, [] {}, [] {}, [] {}, [] {}, [] {}};
    for (ScreenHooks* h : {&menu->Hooks, &finish->Hooks, &ticket->Hooks}) *h = quiet;
    main.Window()->show();
    menu->LayoutMenu();
    ticket->LayoutTicket();
    finish->LayoutFinish();
    main.FPC()->ActivatePage(menu);
  }
  ~Screens() { DataModule_DB().Close(); }

  void Press(uint16_t key) {
    uint16_t k = key;
    main.FormKeyDown(main.Window(), k, Qt::NoModifier);
    k = key;
    main.FormKeyUp(main.Window(), k, Qt::NoModifier);
  }
  // What the start button does.
  void StartTicket() { Press(vk::Enter); }
  // A ticket answered in part, its results shown and the restart button up.
  void ShowResults() {
    StartTicket();
    Press(vk::Digit1 + 1);
    Press(vk::Enter);
    ticket->FinishTicket();
    finish->Timer_Show_BtnRetryTimer();
  }

  // Everything a click can change, but the look of the clicked control.
  std::string Facts() {
    const TicketState& t = ticket->State();
    return QStringLiteral(
               "page %1, tickets started %2, closes %3, reports %4, quit panel %5, retry panel %6, question %7, "
               "variant %8, answer shown %9, answered %10")
        .arg(main.FPC()->currentWidget()->objectName())
        .arg(prepared)
        .arg(main.closes)
        .arg(main.reports.size())
        .arg(!menu->Img_MenuClose->isHidden())
        .arg(!finish->Img_MenuRetry->isHidden())
        .arg(t.CurrentQuestion)
        .arg(t.SelectedVariant)
        .arg(t.AnswerShown)
        .arg(t.Result.AnsweredCount())
        .toStdString();
  }

  fake::FakePlatform platform;
  fake::MainWindow main;
  TFormMenu* menu = nullptr;
  TFormTicket* ticket = nullptr;
  TFormFinish* finish = nullptr;
  int prepared = 0;
};

// How a control looks: a button's tag and picture, a label's colours.
std::string Look(const QWidget* w) {
  if (const auto* img = qobject_cast<const TImage*>(w)) {
    const QImage& p = img->Picture().Image();
    const size_t bits = p.isNull() ? 0 : qHashBits(p.constBits(), static_cast<size_t>(p.sizeInBytes()));
    return QStringLiteral("tag %1, picture %2x%3 #%4")
        .arg(img->Tag())
        .arg(p.width())
        .arg(p.height())
        .arg(bits, 0, 16)
        .toStdString();
  }
  const auto* label = qobject_cast<const TLabel*>(w);
  return QStringLiteral("label %1 on %2").arg(label->FontColor().name(), label->Color().name()).toStdString();
}

enum class Input { Mouse, Touch };
enum class Gesture { Tap, DragOff };

// A press in the middle of the control, released there or after sliding
// sideways off it (within the window).
void Perform(QWidget* control, Input input, Gesture gesture) {
  static QPointingDevice* finger = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
  QWidget* top = control->window();
  QWindow* win = top->windowHandle();
  const QPoint at = control->mapTo(top, control->rect().center());
  const int aside = control->width() / 2 + 30;
  const QPoint off = at + QPoint(at.x() - aside >= 0 ? -aside : aside, 0);
  const QPoint end = gesture == Gesture::Tap ? at : off;
  if (input == Input::Mouse) {
    QTest::mouseMove(win, at);
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, at);
    if (gesture == Gesture::DragOff) QTest::mouseMove(win, off);
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, end);
  } else {
    QTest::touchEvent(win, finger).press(0, at, win);
    if (gesture == Gesture::DragOff) QTest::touchEvent(win, finger).move(0, off, win);
    QTest::touchEvent(win, finger).release(0, end, win);
  }
  QCoreApplication::processEvents();
}

TEST(Touch, ATouchDoesWhatAClickDoesOnEveryButtonLabelAndArea) {
  ASSERT_TRUE(QDir(ProgramDir()).exists(QStringLiteral("Tickets.dbs")))
      << "BRIMVALE_PROGRAM_DIR is not the program folder";
  struct Row {
    const char* what;
    // Brings the screens to where the control is in use; returns it.
    std::function<QWidget*(Screens&)> arrange;
  };
  const Row rows[] = {
      {"start button", [](Screens& s) -> QWidget* { return s.menu->ImgMenu_Start; }},
      {"close button", [](Screens& s) -> QWidget* { return s.menu->Img_CloseButton; }},
      {"quit panel's Yes",
       [](Screens& s) -> QWidget* {
         s.Press(vk::Escape);
         return s.menu->Img_MenuClose_Yes;
       }},
      {"quit panel's No",
       [](Screens& s) -> QWidget* {
         s.Press(vk::Escape);
         return s.menu->Img_MenuClose_No;
       }},
      {"question button",
       [](Screens& s) -> QWidget* {
         s.StartTicket();
         return s.ticket->Img_QButton[4];
       }},
      {"variant label of a 4:3 question",
       [](Screens& s) -> QWidget* {
         s.StartTicket();  // question 1 is a 4:3 one
         return s.ticket->L_Var43[1];
       }},
      {"variant label of a wide question",
       [](Screens& s) -> QWidget* {
         s.StartTicket();
         s.ticket->ShowQuestion(8);
         return s.ticket->L_Var[1];
       }},
      {"click area of a graphic variant",
       [](Screens& s) -> QWidget* {
         s.StartTicket();
         s.ticket->ShowQuestion(3);
         return s.ticket->Img_SensVar[1];
       }},
      {"Apply",
       [](Screens& s) -> QWidget* {
         s.StartTicket();
         s.Press(vk::Digit1 + 1);
         return s.ticket->ImageMouse_Apply;
       }},
      {"Skip",
       [](Screens& s) -> QWidget* {
         s.StartTicket();
         return s.ticket->ImageMouse_SkipCont;
       }},
      {"Continue",
       [](Screens& s) -> QWidget* {
         s.StartTicket();
         s.Press(vk::Digit1 + 1);
         s.Press(vk::Enter);
         return s.ticket->ImageMouse_SkipCont;
       }},
      {"restart button",
       [](Screens& s) -> QWidget* {
         s.ShowResults();
         return s.finish->ImageMouse_ButtonRestart;
       }},
      {"retry panel's Yes",
       [](Screens& s) -> QWidget* {
         s.ShowResults();
         s.Press(vk::Enter);
         return s.finish->Img_MenuRetry_Yes;
       }},
      {"retry panel's No",
       [](Screens& s) -> QWidget* {
         s.ShowResults();
         s.Press(vk::Enter);
         return s.finish->Img_MenuRetry_No;
       }},
  };
  for (const Row& row : rows) {
    for (Gesture gesture : {Gesture::Tap, Gesture::DragOff}) {
      SCOPED_TRACE(std::string(row.what) + (gesture == Gesture::Tap ? ", tap" : ", dragged off"));
      // The same screens, once clicked, once touched.
      std::string before, facts[2], looks[2];
      for (Input input : {Input::Mouse, Input::Touch}) {
        Screens s;
        QWidget* control = row.arrange(s);
        ASSERT_TRUE(control->isVisible());
        ASSERT_TRUE(control->isEnabled());
        before = s.Facts();
        Perform(control, input, gesture);
        facts[int(input)] = s.Facts();
        looks[int(input)] = Look(control);
        EXPECT_TRUE(s.main.reports.empty()) << s.main.reports.front().message.toStdString();
      }
      if (gesture == Gesture::Tap) {
        EXPECT_NE(facts[0], before) << "a click acts";
      }
      EXPECT_EQ(facts[1], facts[0]) << "a touch acts as a click";
      EXPECT_EQ(looks[1], looks[0]) << "and leaves the control looking the same";
    }
  }
}

}  // namespace
