// The results screen: filling from the TicketResult, its layout, the
// one-second delay, the retry panel by keys and mouse. Real widgets on the
// offscreen platform, the fake main window, pictures made here; waits and
// signals are recorded, not served.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include "support/mouse.h"

#include "assets/picturefile.h"
#include "controls/image.h"
#include "controls/imagemouse.h"
#include "controls/label.h"
#include "screens/form_finish.h"
#include "shell/kiosk.h"
#include "shell/layout.h"
#include "sound/signals.h"
#include "support/fake_main_window.h"
#include "support/fake_platform.h"
#include "ticket/ticket_state.h"

namespace {

using testmouse::Click;
using testmouse::SendMouse;

// Cells and pictures are solid colours: the red part of a strip's cell k is
// 10 x k; the right mark is green, the wrong mark red.
const QColor kRightMark(0, 200, 0);
const QColor kWrongMark(200, 0, 0);

// Draws a vertical strip of `cells` cells, each one solid colour whose red is 10 times its 1-based
// index, and saves it as a picture file. CellOf reads the index back, so cell 3 (red 30) reads as
// 3. The ASSERT inside this void helper only ends the helper, not the calling test.
void WriteStrip(const QString& folder, const QString& name, QSize cell, int cells) {
  QImage img(cell.width(), cell.height() * cells, QImage::Format_RGB32);
  QPainter p(&img);
  for (int k = 1; k <= cells; ++k)
    p.fillRect(0, (k - 1) * cell.height(), cell.width(), cell.height(), QColor(10 * k, 50, 100));
  p.end();
  ASSERT_TRUE(SaveImageAsPictureFile(img, folder + name, PictureKind::Png));
}

void WritePicture(const QString& folder, const QString& name, QSize size, QColor colour) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(colour);
  ASSERT_TRUE(SaveImageAsPictureFile(img, folder + name, PictureKind::Png));
}

// Writes every picture that LayoutFinish loads from the layout folder. Several sizes are relied on
// later. The 900x600 background is expected centred on 1024x768. The 24x24 marks account for the
// 24 and 12 pixel offsets in the layout test. The 36-pixel cells of RetryYes match the 36 pixels
// by which No sits below Yes.
void WriteLayoutPictures(const QString& folder) {
  ASSERT_TRUE(QDir().mkpath(folder));
  WritePicture(folder, QStringLiteral("FINISH.BPF"), {900, 600}, QColor(240, 240, 240));
  WritePicture(folder, QStringLiteral("PANELRETRY.BPF"), {240, 150}, QColor(90, 90, 90));
  WritePicture(folder, QStringLiteral("CAY.BPF"), {24, 24}, kRightMark);
  WritePicture(folder, QStringLiteral("CAN.BPF"), {24, 24}, kWrongMark);
  WriteStrip(folder, QStringLiteral("BtnRetry.BPF"), {200, 50}, 4);
  WriteStrip(folder, QStringLiteral("RetryYes.BPF"), {228, 36}, 3);
  WriteStrip(folder, QStringLiteral("RetryNo.BPF"), {228, 36}, 3);
}

// Answers 0 when no picture is loaded. Otherwise it divides the red of the top-left pixel by 10,
// so red 20 gives cell 2. This only works if the picture's image starts at the cell currently
// shown.
int CellOf(const TImage* img) {
  if (img->Picture().IsEmpty()) return 0;
  return img->Picture().Image().pixelColor(0, 0).red() / 10;
}

// Resets the shared Layout() values, then chooses a layout for a single monitor of width x height
// at the origin. The program folder is set so forms look for pictures under program +
// LayoutFolder. LayoutFolder depends on the chosen layout, so pictures have to be written after
// this call.
void UseLayout(int width, int height, const QString& program) {
  LayoutValues& v = Layout();
  v = LayoutValues{};
  ASSERT_TRUE(ChooseLayout({{0, 0, width, height, true}}, v));
  v.LayoutScale = v.DesignScale();
  v.ProgramFolder = program;
}

// The menu page the results return to; it only counts keys.
class MenuPage : public TScreenForm {
 public:
  MenuPage() { setObjectName(QStringLiteral("TabSheet_Menu")); }
  // Counts every key that reaches the menu page, so a test can show that the key that left the
  // results never arrived here.
  void FormKeyDown(QObject*, uint16_t&, Qt::KeyboardModifiers) override { ++keys; }
  // Marks Enter/Escape as released in the global flag, as the results screen's own release
  // handling would.
  void FormKeyUp(QObject*, uint16_t&, Qt::KeyboardModifiers) override { EnterEscReleased = true; }
  int keys = 0;
};

class FinishTest : public ::testing::Test {
 protected:
  // Order matters here. The layout is chosen before the pictures are written into its folder, and
  // the globals EnterEscReleased and SignalPlaying are reset because they outlive a test. Pages
  // are added before Install. The hooks are replaced before anything runs, so waits and the open
  // signal are recorded instantly instead of sleeping or playing.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    program = dir.path() + QLatin1Char('/');
    UseLayout(1024, 768, program);
    WriteLayoutPictures(program + Layout().LayoutFolder);
    EnterEscReleased = true;
    SignalPlaying = false;

    menu = new MenuPage;
    finish = new TFormFinish;
    main.AddPage(menu);
    main.AddPage(finish);
    main.Install();
    finish->Hooks.Wait = [this](int ms) { waits.push_back(ms); };
    finish->Hooks.PlayOpen = [this] {
      signals_.push_back("open");
      // Records which page was current when the signal started, to check that the signal plays
      // before the page switch.
      pageAtOpen = main.FPC()->currentWidget();
    };
    // Runs only after the pictures exist; otherwise every load would be reported as missing.
    finish->LayoutFinish();
    main.Window()->show();
  }

  // The ticket ends: the screen is filled and shown; then its second passes.
  void ShowScreen() {
    finish->ShowResults(ticket);
    main.FPC()->ActivatePage(finish);
  }
  void ShowScreenAndWaitASecond() {
    ShowScreen();
    // Instead of waiting a real second, the test checks that the timer is running and then calls
    // its handler directly.
    ASSERT_TRUE(finish->Timer_Show_BtnRetry->isActive());
    finish->Timer_Show_BtnRetryTimer();
  }
  void Press(uint16_t key) {
    Down(key);
    Up(key);
  }
  void Down(uint16_t key) { main.FormKeyDown(main.Window(), key, Qt::NoModifier); }
  void Up(uint16_t key) { main.FormKeyUp(main.Window(), key, Qt::NoModifier); }
  bool PanelOpen() const { return !finish->Img_MenuRetry->isHidden(); }
  bool RestartShown() const { return !finish->ImageMouse_ButtonRestart->isHidden(); }
  // Looks a label up by name, e.g. "L_TaskNo_" and 3 give "L_TaskNo_3".
  TLabel* Label(const char* prefix, int n) {
    return finish->findChild<TLabel*>(QLatin1String(prefix) + QString::number(n));
  }
  TImage* Mark(int n) { return finish->findChild<TImage*>(QStringLiteral("Res_Img_") + QString::number(n)); }

  QTemporaryDir dir;
  QString program;
  fake::FakePlatform platform;
  fake::MainWindow main;
  MenuPage* menu = nullptr;
  TFormFinish* finish = nullptr;
  TicketState ticket;  // the ticket that ended, as the ticket screen hands it
  std::vector<int> waits;
  // The trailing underscore keeps the name clear of Qt's `signals` keyword macro.
  std::vector<std::string> signals_;
  QWidget* pageAtOpen = nullptr;
};

TEST_F(FinishTest, RowsShowAnswersMarksAndDashes) {
  TicketResult& r = ticket.Result;
  r.Answer(1) = {1, 2, 2, 1};  // right
  r.Answer(4) = {1, 1, 3, 0};  // wrong
  r.Answer(10) = {1, 5, 5, 1};
  // The totals are set directly alongside the entries.
  r.RightCount = 2;
  r.WrongCount = 1;
  r.TimeUsed = 75;
  ShowScreen();

  const QString dash = QStringLiteral("–");
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Label("L_TaskNo_", n)->Caption(), QString::number(n));
    const AnswerEntry& e = r.Answer(n);
    if (e.Answered == 0) {
      EXPECT_EQ(Label("L_CursAnswer_", n)->Caption(), dash);
      EXPECT_EQ(Label("L_RightAnswer_", n)->Caption(), dash);
      EXPECT_TRUE(Mark(n)->isHidden());
    } else {
      EXPECT_EQ(Label("L_CursAnswer_", n)->Caption(), QString::number(e.Chosen));
      EXPECT_EQ(Label("L_RightAnswer_", n)->Caption(), QString::number(e.Right));
      EXPECT_FALSE(Mark(n)->isHidden());
      EXPECT_EQ(Mark(n)->Picture().Image().pixelColor(0, 0), e.Correct ? kRightMark : kWrongMark);
    }
  }
  EXPECT_EQ(finish->L_TotalYes->Caption(), QStringLiteral("  –  2"));
  EXPECT_EQ(finish->L_TotalNo->Caption(), QStringLiteral("  –  1"));
  // 75 seconds gives 75 / 60 = 1 minute and 75 % 60 = 15 seconds, so "01:15".
  EXPECT_EQ(finish->RxLabel_Time->Caption(), QStringLiteral("01:15"));

  // A second, shorter ticket leaves nothing of the first behind.
  ticket.Result = TicketResult{};
  ticket.Result.Answer(2) = {1, 3, 1, 0};
  ticket.Result.WrongCount = 1;
  ticket.Result.TimeUsed = 900;
  finish->ShowResults(ticket);
  // Rows 1 and 10 were filled by the first ticket; filling again must reset them to dashes and
  // hidden marks.
  EXPECT_EQ(Label("L_CursAnswer_", 1)->Caption(), dash);
  EXPECT_TRUE(Mark(1)->isHidden());
  EXPECT_TRUE(Mark(10)->isHidden());
  EXPECT_EQ(Mark(2)->Picture().Image().pixelColor(0, 0), kWrongMark);
  EXPECT_EQ(finish->L_TotalYes->Caption(), QStringLiteral("  –  0"));
  // 900 seconds is exactly 15 minutes.
  EXPECT_EQ(finish->RxLabel_Time->Caption(), QStringLiteral("15:00"));
}

TEST_F(FinishTest, TimeUsedAsMinutesAndSeconds) {
  // A negative time shows as zero rather than a negative count.
  const std::pair<int, const char*> cases[] = {{0, "00:00"}, {75, "01:15"}, {600, "10:00"}, {-5, "00:00"}};
  for (const auto& [seconds, text] : cases) {
    ticket.Result.TimeUsed = seconds;
    finish->ShowResults(ticket);
    EXPECT_EQ(finish->RxLabel_Time->Caption(), QString::fromLatin1(text)) << seconds;
  }
}

TEST_F(FinishTest, LayoutOfRowsTotalsAndTime) {
  const LayoutValues& v = Layout();
  const int OX = v.LayoutOriginX, SH = v.MonitorHeight;
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    // Rows start 169 design units above the monitor's vertical middle and are 33 units apart, so
    // row 3's top is SH/2 - R(169) + 2*R(33).
    const int top = SH / 2 - R(169) + (n - 1) * R(33);
    EXPECT_EQ(Label("L_TaskNo_", n)->pos(), QPoint(OX + R(79), top));
    EXPECT_EQ(Label("L_RightAnswer_", n)->pos(), QPoint(OX + R(198), top));
    EXPECT_EQ(Label("L_CursAnswer_", n)->pos(), QPoint(OX + R(333), top));
    EXPECT_EQ(Label("L_TaskNo_", n)->FontHeight(), v.ResultsFontHeight);
    EXPECT_TRUE(Label("L_TaskNo_", n)->Bold());
    EXPECT_EQ(Label("L_TaskNo_", n)->FontColor(), QColor(29, 122, 156));
    const TLabel* no = Label("L_TaskNo_", n);
    // Each 24-pixel mark is centred on its row: the label's middle minus 12.
    EXPECT_EQ(Mark(n)->y(), no->y() + no->height() / 2 - 12);
  }
  // Row 10's two digits are centred under row 9's one digit.
  const TLabel* nine = Label("L_TaskNo_", 9);
  const TLabel* ten = Label("L_TaskNo_", 10);
  ASSERT_GT(ten->width(), nine->width());
  // The centring uses integer halves, so the centres of rows 9 and 10 can differ by up to a pixel.
  EXPECT_EQ(ten->x(), nine->x() + nine->width() / 2 - ten->width() / 2);
  EXPECT_LT(ten->x(), nine->x());
  EXPECT_EQ(ten->y(), SH / 2 - R(169) + 9 * R(33));

  EXPECT_EQ(finish->RxLabel_Time->pos(), QPoint(OX + R(220), SH / 2 + R(226)));
  EXPECT_EQ(finish->RxLabel_Time->FontColor(), QColor(255, 255, 128));
  EXPECT_EQ(finish->ResImgYes->pos(), QPoint(OX + R(129), SH / 2 + R(187)));
  EXPECT_EQ(finish->ResImgNo->pos(), QPoint(OX + R(212), SH / 2 + R(187)));
  // The totals start right after their 24-pixel marks and are centred on each mark's middle (+12).
  EXPECT_EQ(finish->L_TotalYes->x(), finish->ResImgYes->x() + 24);
  EXPECT_EQ(finish->L_TotalNo->x(), finish->ResImgNo->x() + 24);
  EXPECT_EQ(finish->L_TotalYes->y(), finish->ResImgYes->y() + 12 - finish->L_TotalYes->height() / 2);
  // The restart button is measured from the middle of the layout area, not from the monitor's
  // middle like the rows; the two differ when the layout is smaller than the monitor.
  EXPECT_EQ(finish->ImageMouse_ButtonRestart->pos(),
            QPoint(OX + R(470), v.LayoutOriginY + v.LayoutHeight / 2 + R(191)));
  // (1024 - 900) / 2 = 62 and (768 - 600) / 2 = 84.
  EXPECT_EQ(finish->ImgFinish_Main->pos(), QPoint(512 - 450, 384 - 300));
  EXPECT_TRUE(main.reports.empty());
}

TEST_F(FinishTest, PanelStandsThreeUnitsFurtherLeftOnTheLargestLayout) {
  struct Case {
    int w, h, designLeft;
  };
  // Only 1280x1024 uses 488 design units; the three smaller layouts use 491.
  for (const Case& c : {Case{800, 600, 491}, Case{1024, 768, 491}, Case{1200, 900, 491}, Case{1280, 1024, 488}}) {
    SCOPED_TRACE(c.w);
    // Each case chooses its own layout and writes pictures into that layout's folder. A fresh
    // local form is laid out, leaving the fixture's form as it was.
    UseLayout(c.w, c.h, program);
    WriteLayoutPictures(program + Layout().LayoutFolder);
    TFormFinish form;
    form.LayoutFinish();
    const LayoutValues& v = Layout();
    EXPECT_EQ(form.Img_MenuRetry->x(), v.LayoutOriginX + R(c.designLeft));
    EXPECT_EQ(form.Img_MenuRetry->y(), v.LayoutOriginY + v.LayoutHeight / 2 + R(117));
    // Yes sits R(65) design units below the panel top. No is a fixed, unscaled 36 pixels below
    // Yes.
    EXPECT_EQ(form.Img_MenuRetry_Yes->pos(), form.Img_MenuRetry->pos() + QPoint(0, R(65)));
    EXPECT_EQ(form.Img_MenuRetry_No->pos(), form.Img_MenuRetry_Yes->pos() + QPoint(0, 36));
  }
  EXPECT_TRUE(main.reports.empty());
}

TEST_F(FinishTest, MissingPicturesAreReportedWithoutClosing) {
  const QString folder = program + Layout().LayoutFolder;
  // Two pictures are removed so that both failures are reported by one LayoutFinish.
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("CAN.BPF")));
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("BtnRetry.BPF")));
  main.reports.clear();
  TFormFinish form;
  form.LayoutFinish();
  // The reports come in loading order, with BtnRetry.BPF before CAN.BPF. Neither closes the
  // program, and the restart button is left with no picture.
  ASSERT_EQ(main.reports.size(), 2u);
  EXPECT_EQ(main.reports[0].message, QStringLiteral("Ошибка чтения файла: BtnRetry.BPF"));
  EXPECT_EQ(main.reports[1].message, QStringLiteral("Ошибка чтения файла: CAN.BPF"));
  EXPECT_FALSE(main.reports[1].closeAfter);
  EXPECT_EQ(CellOf(form.ImageMouse_ButtonRestart), 0);

  // A wrong mark that cannot be loaded while filling is not reported.
  ticket.Result.Answer(1) = {1, 1, 2, 0};
  // This answer is wrong, so filling needs the missing CAN.BPF; the count stays at 2.
  form.ShowResults(ticket);
  EXPECT_EQ(main.reports.size(), 2u);
}

// Before the timer's second has passed, Enter and Escape neither open the panel nor start a press
// animation.
TEST_F(FinishTest, KeysAreIgnoredInTheFirstSecond) {
  ShowScreen();
  EXPECT_FALSE(RestartShown());
  EXPECT_EQ(finish->Timer_Show_BtnRetry->interval(), 1000);
  Press(vk::Enter);
  Press(vk::Escape);
  EXPECT_FALSE(PanelOpen());
  EXPECT_TRUE(waits.empty());

  // The pointer is hidden first, so the state after the handler shows that showing the button also
  // showed the pointer.
  SetCursorShown(false);
  finish->Timer_Show_BtnRetryTimer();
  EXPECT_FALSE(finish->Timer_Show_BtnRetry->isActive());
  EXPECT_TRUE(RestartShown());
  EXPECT_EQ(CursorState(), 1) << "the pointer is shown with the button";

  std::vector<int> cells;
  // Samples the restart button's cell at each 70 ms wait, recording the press animation 2, 3, 2
  // that runs before the panel opens with Yes highlighted.
  finish->Hooks.Wait = [&](int ms) {
    waits.push_back(ms);
    cells.push_back(CellOf(finish->ImageMouse_ButtonRestart));
  };
  Press(vk::Enter);
  EXPECT_TRUE(PanelOpen());
  EXPECT_FALSE(RestartShown());
  EXPECT_EQ(waits, std::vector<int>({70, 70, 70}));
  EXPECT_EQ(cells, std::vector<int>({2, 3, 2}));
  EXPECT_EQ(finish->Img_MenuRetry_Yes->Tag(), 1);
  EXPECT_EQ(CellOf(finish->Img_MenuRetry_Yes), 2);
  EXPECT_EQ(CellOf(finish->Img_MenuRetry_No), 1);
}

TEST_F(FinishTest, EnterEnterReturnsToTheMenuWithTheOpenSignal) {
  ShowScreenAndWaitASecond();
  Down(vk::Enter);
  ASSERT_TRUE(PanelOpen());
  // Held: the auto-repeated Enter does nothing.
  Down(vk::Enter);
  EXPECT_TRUE(signals_.empty());
  EXPECT_EQ(main.FPC()->currentWidget(), finish);

  Up(vk::Enter);
  waits.clear();
  Press(vk::Enter);
  EXPECT_EQ(signals_, std::vector<std::string>({"open"}));
  EXPECT_EQ(pageAtOpen, finish) << "the signal plays before the menu is shown";
  // Choosing Yes records one 70 ms wait and then one 200 ms wait before the menu page becomes
  // current.
  EXPECT_EQ(waits, std::vector<int>({70, 200}));
  EXPECT_EQ(main.FPC()->currentWidget(), menu);
  EXPECT_FALSE(PanelOpen()) << "leaving the page hides the panel";
  EXPECT_TRUE(finish->Img_MenuRetry_Yes->isHidden());
  // The Enter that chose Yes must not reach the menu page.
  EXPECT_EQ(menu->keys, 0);

  // The next ticket's results start again with the waiting second.
  ShowScreen();
  // Showing results again restarts the one-second timer and hides the button and the panel.
  EXPECT_FALSE(RestartShown());
  EXPECT_FALSE(PanelOpen());
  EXPECT_TRUE(finish->Timer_Show_BtnRetry->isActive());
}

TEST_F(FinishTest, NoClosesThePanelByKeysOrClick) {
  struct Case {
    const char* what;
    std::function<void()> close;
  };
  // Each lambda uses the comma operator to run two actions. Every case starts by reopening the
  // panel with Enter, because the restart button is shown again after each close.
  const Case cases[] = {
      {"Enter, Down, Enter", [&] { Press(vk::Down), Press(vk::Enter); }},
      {"Enter, Esc", [&] { Press(vk::Escape); }},
      {"Enter, Down, click on Yes", [&] { Press(vk::Down), Click(finish->Img_MenuRetry_Yes); }},
      {"Enter, click on No", [&] { Click(finish->Img_MenuRetry_No); }},
  };
  ShowScreenAndWaitASecond();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Press(vk::Enter);
    ASSERT_TRUE(PanelOpen());
    std::vector<int> noCells;
    waits.clear();
    finish->Hooks.Wait = [&](int ms) {
      waits.push_back(ms);
      noCells.push_back(CellOf(finish->Img_MenuRetry_No));
    };
    c.close();
    EXPECT_FALSE(PanelOpen());
    EXPECT_TRUE(finish->Img_MenuRetry_Yes->isHidden());
    EXPECT_TRUE(finish->Img_MenuRetry_No->isHidden());
    EXPECT_TRUE(RestartShown());
    EXPECT_EQ(CellOf(finish->ImageMouse_ButtonRestart), 1);
    // The No press: cell 3, then 2.
    ASSERT_GE(noCells.size(), 2u);
    // Only the last two samples are compared, because earlier waits in the same case can come from
    // other presses.
    EXPECT_EQ(std::vector<int>(noCells.end() - 2, noCells.end()), std::vector<int>({3, 2}));
    EXPECT_TRUE(signals_.empty());
    EXPECT_EQ(main.FPC()->currentWidget(), finish);
    // Restores the plain hook because the sampling hook captures noCells, a local that ends with
    // this iteration.
    finish->Hooks.Wait = [this](int ms) { waits.push_back(ms); };
  }
}

TEST_F(FinishTest, UpAndDownMoveTheHighlight) {
  ShowScreenAndWaitASecond();
  // With the panel closed, Down changes neither highlight.
  Press(vk::Down);  // no panel: nothing to highlight
  EXPECT_EQ(finish->Img_MenuRetry_No->Tag(), 0);
  Press(vk::Enter);
  Press(vk::Down);
  EXPECT_EQ(finish->Img_MenuRetry_No->Tag(), 1);
  EXPECT_EQ(finish->Img_MenuRetry_Yes->Tag(), 0);
  // The highlighted item shows cell 2 and the other item cell 1.
  EXPECT_EQ(CellOf(finish->Img_MenuRetry_No), 2);
  EXPECT_EQ(CellOf(finish->Img_MenuRetry_Yes), 1);
  Press(vk::Up);
  EXPECT_EQ(finish->Img_MenuRetry_Yes->Tag(), 1);
  // A click on Yes chooses Yes whatever is highlighted.
  Click(finish->Img_MenuRetry_Yes);
  EXPECT_EQ(signals_, std::vector<std::string>({"open"}));
  EXPECT_EQ(main.FPC()->currentWidget(), menu);
}

TEST_F(FinishTest, RestartClickOpensThePanelWithoutAnimationAndDragOffDoesNothing) {
  ShowScreenAndWaitASecond();
  TImage* restart = finish->ImageMouse_ButtonRestart;
  // The press shows cell 3. Moving and releasing 40 pixels above the button cancels it: the button
  // goes back to cell 1 and Tag 0, and no panel opens.
  SendMouse(restart, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(CellOf(restart), 3);
  SendMouse(restart, QEvent::MouseMove, {5, -40}, Qt::NoButton, Qt::LeftButton);
  SendMouse(restart, QEvent::MouseButtonRelease, {5, -40}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(CellOf(restart), 1);
  EXPECT_EQ(restart->Tag(), 0);

  EnterEscReleased = false;  // a held key does not block the click
  Click(restart);
  EXPECT_TRUE(PanelOpen());
  // A click opens the panel straight away, skipping the 70 ms press animation that keys run.
  EXPECT_TRUE(waits.empty()) << "no keyboard press animation for a click";
  EXPECT_EQ(finish->Img_MenuRetry_Yes->Tag(), 1);

  // After the click, keys animate the button again.
  Press(vk::Escape);
  EXPECT_FALSE(PanelOpen());
  waits.clear();
  // With the panel closed, Escape opens it just as Enter does, running the full key animation.
  Press(vk::Escape);
  EXPECT_EQ(waits, std::vector<int>({70, 70, 70}));
  EXPECT_TRUE(PanelOpen());
}

}  // namespace
