// The start menu: key paths, the mouse on its buttons, starting a ticket and
// the quit confirmation. Real widgets on the offscreen platform, the fake
// main window, pictures made here; waits and signals are recorded, not
// served.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include "support/mouse.h"

#include <stdexcept>

#include "assets/picturefile.h"
#include "controls/image.h"
#include "controls/imagemouse.h"
#include "controls/label.h"
#include "questionbank/bank_password.h"
#include "questionbank/bank_source.h"
#include "questionbank/tickets_db.h"
#include "screens/form_menu.h"
#include "shell/layout.h"
#include "sound/signals.h"
#include "support/fake_main_window.h"
#include "support/fake_platform.h"
#include "ticket/ticket_state.h"

namespace {

using testmouse::Click;
using testmouse::Enter;
using testmouse::Leave;
using testmouse::SendMouse;

// Every cell of a strip is one solid colour whose red part is 10 x its
// number, so the cell a control shows can be read off its picture.
void WriteStrip(const QString& folder, const QString& name, QSize cell, int cells) {
  // Cells are stacked top to bottom, so the strip is one cell wide and cells times one cell high;
  // MenuStart with 200x60 cells and 4 cells gives a 200x240 image whose cell 3 fills rows 120 to
  // 179 with red 30.
  QImage img(cell.width(), cell.height() * cells, QImage::Format_RGB32);
  QPainter p(&img);
  // Counting from 1 keeps cell 1 at red 10, so no cell reads as 0, which CellOf keeps for an empty
  // picture; red stays within 255 only while cells is at most 25.
  for (int k = 1; k <= cells; ++k)
    p.fillRect(0, (k - 1) * cell.height(), cell.width(), cell.height(), QColor(10 * k, 50, 100));
  // The painter is ended before the save, so every fill is finished on the image that gets
  // written.
  p.end();
  ASSERT_TRUE(SaveImageAsPictureFile(img, folder + name, PictureKind::Png));
}

int CellOf(const TImage* img) {
  // An empty picture, as left by a file that failed to load, reads as cell 0.
  if (img->Picture().IsEmpty()) return 0;
  // This reads the top-left pixel only, so it works while the control's picture holds a single
  // cell cut from the strip; red 30 gives 30 / 10 = cell 3.
  return img->Picture().Image().pixelColor(0, 0).red() / 10;
}

// A ticket page that only counts the keys it is handed.
class TicketPage : public TScreenForm {
 public:
  TicketPage() { setObjectName(QStringLiteral("TabSheet_Ticket")); }
  // Counts every key-down handed to the page; KeysDuringTheHornAreLost expects this to stay 0.
  void FormKeyDown(QObject*, uint16_t&, Qt::KeyboardModifiers) override { ++keys; }
  // A key-up on the ticket page sets the shared EnterEscReleased flag, the flag that
  // HeldEnterStartsOneTicket shows holds back repeated Enter presses.
  void FormKeyUp(QObject*, uint16_t&, Qt::KeyboardModifiers) override { EnterEscReleased = true; }
  int keys = 0;
};

// Each of the rows questions has two variants with the first one right; the error text is dropped
// and only the result of WriteBank is returned. SetUp writes 10 rows, and
// UnusableBankIsReportedAndTheMenuStays shows 9 rows is reported.
bool WriteBankWith(const QString& path, int rows) {
  std::vector<questionbank::Question> qs;
  for (int i = 1; i <= rows; ++i) {
    questionbank::Question q;
    q.QText = QStringLiteral("Вопрос %1").arg(i);
    q.Graph = QStringLiteral("Q%1").arg(i);
    q.RightAnswer = 1;
    q.VarText[0] = QStringLiteral("Да");
    q.VarText[1] = QStringLiteral("Нет");
    qs.push_back(q);
  }
  QString error;
  return questionbank::WriteBank(path, BRIMVALE_BANK_PASSWORD, qs, &error);
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.path() + QLatin1Char('/');
    LayoutValues& v = Layout();
    v = LayoutValues{};
    // Everything a layout reads must be in place before LayoutMenu runs below: the layout choice,
    // the folder and the picture files.
    ASSERT_TRUE(ChooseLayout({{0, 0, 1024, 768, true}}, v));
    v.LayoutScale = v.DesignScale();
    v.ProgramFolder = program;
    const QString folder = program + v.LayoutFolder;
    ASSERT_TRUE(QDir().mkpath(folder));
    // The background is wider than the 1024 layout; LayoutPlacesButtonsPanelAndNotice expects it
    // centred at 512 - 600 = -88.
    QImage bg(1200, 768, QImage::Format_RGB32);
    bg.fill(QColor(120, 180, 220));
    ASSERT_TRUE(SaveImageAsPictureFile(bg, folder + QStringLiteral("StartPic.BPF"), PictureKind::Png));
    // The tests expect these cells: the start button rests on 2, shows 4 under the pointer and 3
    // while pressed; the close button rests on 1 and shows 2 under the pointer; Yes and No show 2
    // when highlighted, 1 otherwise and 3 while pressed.
    WriteStrip(folder, QStringLiteral("MenuStart.BPF"), {200, 60}, 4);
    WriteStrip(folder, QStringLiteral("BtnClose.BPF"), {40, 40}, 3);
    WriteStrip(folder, QStringLiteral("PanelQuit.BPF"), {240, 150}, 2);
    WriteStrip(folder, QStringLiteral("QuitYes.BPF"), {228, 36}, 3);
    WriteStrip(folder, QStringLiteral("QuitNo.BPF"), {228, 36}, 3);
    // Ten questions make a usable bank; EnterStartsATicketWithHornAndPressAnimation expects
    // RecordCount 10.
    ASSERT_TRUE(WriteBankWith(program + QStringLiteral("Tickets.dbs"), 10));
    // The module is closed before its folder is set, so no bank opened by an earlier test stays in
    // use.
    DataModule_DB().Close();
    DataModule_DB().SetProgramFolder(program);

    // Both flags are shared state read by the menu, so each test resets them rather than take them
    // from the test before.
    EnterEscReleased = true;
    SignalPlaying = false;
    menu = new TFormMenu;
    ticket = new TicketPage;
    main.AddPage(menu);
    main.AddPage(ticket);
    main.Install();
    // The lambda captures the fixture, which is why TearDown clears BeginTicket before the fixture
    // is destroyed.
    App().BeginTicket = [this] { ++prepared; };
    // Waits are recorded instead of served, so a test runs without delay yet can compare each
    // duration.
    menu->Hooks.Wait = [this](int ms) { waits.push_back(ms); };
    menu->Hooks.PlayClose = [this] {
      signals_.push_back("close");
      // Recording main.closes at the moment the signal plays lets a test check that the signal
      // comes before the window closes.
      closesAtSignal = main.closes;
    };
    menu->Hooks.PlayHorn = [this] { signals_.push_back("horn"); };
    menu->Hooks.PlayOpen = [this] { signals_.push_back("open"); };
    // The hooks are installed before LayoutMenu, and the menu page is activated before the window
    // is shown, so the menu is the first page to take keys.
    menu->LayoutMenu();
    main.FPC()->ActivatePage(menu);
    main.Window()->show();
  }
  void TearDown() override {
    // Closing the module here means the next test's SetUp opens its own bank file.
    DataModule_DB().Close();
    App().BeginTicket = nullptr;
  }

  // A key as the main window hands it: down, then up.
  void Press(uint16_t key) {
    // A full press ends with a key-up; without it a second Enter would count as auto-repeat and be
    // ignored, as HeldEnterStartsOneTicket shows.
    Down(key);
    Up(key);
  }
  // Keys go through the main window's handlers, which pass them on to the active page, as a real
  // key would travel.
  void Down(uint16_t key) { main.FormKeyDown(main.Window(), key, Qt::NoModifier); }
  void Up(uint16_t key) { main.FormKeyUp(main.Window(), key, Qt::NoModifier); }
  // The panel counts as open while its Img_MenuClose picture is not hidden.
  bool PanelOpen() const { return !menu->Img_MenuClose->isHidden(); }
  QWidget* Active() { return main.FPC()->currentWidget(); }

  QTemporaryDir dir;
  fake::FakePlatform platform;
  fake::MainWindow main;
  TFormMenu* menu = nullptr;
  TicketPage* ticket = nullptr;
  int prepared = 0;
  int closesAtSignal = -1;
  std::vector<int> waits;
  std::vector<std::string> signals_;
};

TEST_F(MenuTest, LayoutPlacesButtonsPanelAndNotice) {
  const LayoutValues& v = Layout();  // 1024x768: scale 1.28, origin 0, 0
  EXPECT_EQ(menu->ImgMenu_Start->pos(), QPoint(R(533), v.LayoutHeight / 2 + R(114)));
  EXPECT_EQ(menu->ImgMenu_Start->size(), QSize(200, 60));
  EXPECT_EQ(CellOf(menu->ImgMenu_Start), 2);
  // The close button sits at the top-right corner: x = 1024 - 40 = 984.
  EXPECT_EQ(menu->Img_CloseButton->geometry(), QRect(1024 - 40, 0, 40, 40));
  EXPECT_EQ(CellOf(menu->Img_CloseButton), 1);
  EXPECT_EQ(menu->Img_MenuClose->pos(), menu->ImgMenu_Start->pos() - QPoint(R(36), R(48)));
  EXPECT_EQ(menu->Img_MenuClose_Yes->pos(), menu->Img_MenuClose->pos() + QPoint(R(6), R(66)));
  EXPECT_EQ(menu->Img_MenuClose_No->pos(), menu->Img_MenuClose_Yes->pos() + QPoint(0, 36));
  EXPECT_EQ(menu->Img_Background->pos(), QPoint(512 - 600, 0));
  EXPECT_TRUE(menu->Img_MenuClose->isHidden());
  // The notice: two lines, right edge 40 units inside the design area.
  EXPECT_EQ(menu->L_Copyr->Caption().count(QLatin1Char('\n')), 1);
  EXPECT_TRUE(menu->L_Copyr->Caption().contains(QStringLiteral("Тарвонел")));
  EXPECT_EQ(menu->L_Copyr->FontHeight(), R(-9));
  EXPECT_EQ(menu->L_Copyr->x() + menu->L_Copyr->width(), v.LayoutWidth - R(40));
  EXPECT_EQ(menu->L_Copyr->y(), v.LayoutHeight / 2 + R(245));
  EXPECT_TRUE(main.reports.empty());
}

TEST_F(MenuTest, MissingPicturesAreReportedWithoutClosing) {
  const QString folder = Layout().ProgramFolder + Layout().LayoutFolder;
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("QuitNo.BPF")));
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("StartPic.BPF")));
  main.reports.clear();
  // This form is made after the files are removed, so its LayoutMenu meets the gaps. The reports
  // come in loading order, background before No, and the No control is left empty.
  TFormMenu other;
  other.Hooks.Wait = [](int) {};
  other.LayoutMenu();
  ASSERT_EQ(main.reports.size(), 2u);
  EXPECT_EQ(main.reports[0].message, QStringLiteral("Ошибка чтения файла: StartPic.BPF"));
  EXPECT_EQ(main.reports[1].message, QStringLiteral("Ошибка чтения файла: QuitNo.BPF"));
  EXPECT_FALSE(main.reports[0].closeAfter);
  EXPECT_EQ(CellOf(other.Img_MenuClose_No), 0);
}

TEST_F(MenuTest, EscThenEnterQuitsWithTheCloseSignal) {
  // Escape opens the panel with Yes highlighted (Tag 1). Enter then waits 70 ms on the pressed
  // cell 3, plays the close signal, and only then closes the window; no ticket starts.
  Press(vk::Escape);
  ASSERT_TRUE(PanelOpen());
  EXPECT_TRUE(menu->ImgMenu_Start->isHidden());
  EXPECT_EQ(menu->Img_MenuClose_Yes->Tag(), 1);
  EXPECT_EQ(CellOf(menu->Img_MenuClose_Yes), 2);
  EXPECT_EQ(CellOf(menu->Img_MenuClose_No), 1);

  std::vector<int> yesCells;
  // The Wait hook is replaced so that it also records the cell Yes shows during each wait.
  menu->Hooks.Wait = [&](int ms) {
    waits.push_back(ms);
    yesCells.push_back(CellOf(menu->Img_MenuClose_Yes));
  };
  Press(vk::Enter);
  EXPECT_EQ(waits, std::vector<int>({70}));
  EXPECT_EQ(yesCells, std::vector<int>({3}));
  EXPECT_EQ(signals_, std::vector<std::string>({"close"}));
  EXPECT_EQ(closesAtSignal, 0) << "the close signal plays before the window closes";
  EXPECT_EQ(main.closes, 1);
  EXPECT_EQ(prepared, 0);
}

TEST_F(MenuTest, EscDownEnterClosesThePanelWithTheNoAnimation) {
  Press(vk::Escape);
  Press(vk::Down);
  EXPECT_EQ(menu->Img_MenuClose_No->Tag(), 1);
  EXPECT_EQ(CellOf(menu->Img_MenuClose_No), 2);
  Press(vk::Up);
  EXPECT_EQ(menu->Img_MenuClose_Yes->Tag(), 1);
  Press(vk::Down);

  std::vector<int> noCells;
  menu->Hooks.Wait = [&](int ms) {
    waits.push_back(ms);
    noCells.push_back(CellOf(menu->Img_MenuClose_No));
  };
  // With No highlighted, Enter waits 70 ms on the pressed cell 3, then 200 ms back on the
  // highlighted cell 2, before the panel hides and the start button comes back.
  Press(vk::Enter);
  EXPECT_EQ(waits, std::vector<int>({70, 200}));
  EXPECT_EQ(noCells, std::vector<int>({3, 2}));
  EXPECT_FALSE(PanelOpen());
  EXPECT_TRUE(menu->Img_MenuClose_Yes->isHidden());
  EXPECT_TRUE(menu->Img_MenuClose_No->isHidden());
  EXPECT_FALSE(menu->ImgMenu_Start->isHidden());
  EXPECT_EQ(menu->Img_MenuClose_Yes->Tag(), 1) << "Yes is highlighted for the next opening";
  EXPECT_EQ(main.closes, 0);
  EXPECT_EQ(prepared, 0);
  EXPECT_TRUE(signals_.empty());
}

TEST_F(MenuTest, EscEscAnimatesOnlyWithNoHighlighted) {
  struct Case {
    bool downFirst;
    std::vector<int> waits;
  };
  // Both cases run on the same fixture; the first case closes the panel again, so the second opens
  // it afresh. With Yes highlighted, Escape closes at once; with No highlighted, it plays No's
  // press waits.
  for (const Case& c : {Case{false, {}}, Case{true, {70, 200}}}) {
    SCOPED_TRACE(c.downFirst ? "No highlighted" : "Yes highlighted");
    Press(vk::Escape);
    ASSERT_TRUE(PanelOpen());
    if (c.downFirst) Press(vk::Down);
    waits.clear();
    Press(vk::Escape);
    EXPECT_EQ(waits, c.waits);
    EXPECT_FALSE(PanelOpen());
    EXPECT_FALSE(menu->ImgMenu_Start->isHidden());
    EXPECT_EQ(main.closes, 0);
  }
  // Opening again always starts on Yes.
  Press(vk::Escape);
  EXPECT_EQ(menu->Img_MenuClose_Yes->Tag(), 1);
}

TEST_F(MenuTest, EnterStartsATicketWithHornAndPressAnimation) {
  std::vector<int> startCells;
  std::vector<bool> enabledAtHorn;
  menu->Hooks.Wait = [&](int ms) {
    waits.push_back(ms);
    startCells.push_back(CellOf(menu->ImgMenu_Start));
  };
  menu->Hooks.PlayHorn = [&] {
    signals_.push_back("horn");
    enabledAtHorn.push_back(menu->ImgMenu_Start->isEnabled());
  };
  // Enter waits on cells 3, 2, 2 for 100, 10 and 100 ms. The horn plays while the start button is
  // disabled; afterwards the bank is open, the ticket page is active and the button is enabled
  // again.
  Press(vk::Enter);
  EXPECT_EQ(waits, std::vector<int>({100, 10, 100}));
  EXPECT_EQ(startCells, std::vector<int>({3, 2, 2}));
  EXPECT_EQ(signals_, std::vector<std::string>({"horn"}));
  EXPECT_EQ(enabledAtHorn, std::vector<bool>({false}));
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(Active(), ticket);
  EXPECT_TRUE(menu->ImgMenu_Start->isEnabled());
  EXPECT_EQ(DataModule_DB().RecordCount(), 10);
  EXPECT_TRUE(main.reports.empty());
}

TEST_F(MenuTest, SpaceStartsATicketEvenWithoutAKeyUp) {
  // The key-up guard does not hold back Space, so it starts a ticket even while the flag says a
  // key is down.
  EnterEscReleased = false;
  Down(vk::Space);
  EXPECT_EQ(prepared, 1);
}

TEST_F(MenuTest, HeldEnterStartsOneTicket) {
  Down(vk::Enter);
  ASSERT_EQ(prepared, 1);
  // Back on the menu (the learner left the ticket) with Enter still down:
  // the auto-repeated presses do nothing until a key-up.
  main.FPC()->ActivatePage(menu);
  // Back on the menu with no key-up since the first Enter, the repeated key-downs start nothing;
  // only after Up does the next Enter start a second ticket.
  Down(vk::Enter);
  Down(vk::Enter);
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(Active(), menu);
  Up(vk::Enter);
  Down(vk::Enter);
  EXPECT_EQ(prepared, 2);
}

TEST_F(MenuTest, KeysDuringTheHornAreLost) {
  menu->Hooks.PlayHorn = [&] {
    // The hook raises SignalPlaying, sends keys both through the main window and straight to the
    // menu, and lowers it again; none of them may reach the ticket page, open the panel or close
    // the window.
    SignalPlaying = true;
    // Keys typed while the horn plays, as the main window and the menu
    // would receive them.
    Press(vk::Escape);
    Press(vk::Enter);
    uint16_t esc = vk::Escape;
    // The flag is forced true so that, for this key-down, only SignalPlaying is left to drop it.
    EnterEscReleased = true;
    menu->FormKeyDown(main.Window(), esc, Qt::NoModifier);
    SignalPlaying = false;
  };
  Press(vk::Enter);
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(Active(), ticket);
  EXPECT_EQ(ticket->keys, 0);
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(main.closes, 0);

  // A signal still playing when a key reaches the menu: the key is dropped.
  main.FPC()->ActivatePage(menu);
  // A signal still marked as playing when the menu gets a key makes it drop the key, even with the
  // start already over.
  SignalPlaying = true;
  uint16_t esc = vk::Escape;
  menu->FormKeyDown(main.Window(), esc, Qt::NoModifier);
  SignalPlaying = false;
  EXPECT_FALSE(PanelOpen());
}

TEST_F(MenuTest, StartButtonClickStartsAndDragOffStartsNothing) {
  TImage* start = menu->ImgMenu_Start;
  Enter(start);
  EXPECT_EQ(CellOf(start), 4);
  // A press shows cell 3 and sets Tag 1; moving off the button drops back to cell 2 with Tag 0,
  // and the release outside starts nothing.
  SendMouse(start, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(CellOf(start), 3);
  EXPECT_EQ(start->Tag(), 1);
  // Dragged off the button, then released outside it.
  SendMouse(start, QEvent::MouseMove, {-30, 10}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(CellOf(start), 2);
  EXPECT_EQ(start->Tag(), 0);
  SendMouse(start, QEvent::MouseButtonRelease, {-30, 10}, Qt::LeftButton, Qt::NoButton);
  Leave(start);
  EXPECT_EQ(prepared, 0);
  EXPECT_EQ(Active(), menu);

  // Released outside without a move reported first: still nothing.
  SendMouse(start, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  // The release position is judged by itself: a release 500 pixels below the press point starts
  // nothing even with no move reported before it.
  SendMouse(start, QEvent::MouseButtonRelease, {10, 500}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(prepared, 0);

  // The right button does nothing; a left click starts a ticket.
  SendMouse(start, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
  SendMouse(start, QEvent::MouseButtonRelease, {10, 10}, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(prepared, 0);
  // The key-up guard holds back keys only; a left click starts a ticket with the flag cleared.
  EnterEscReleased = false;  // a key held meanwhile does not block the click
  Click(start);
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(Active(), ticket);
}

TEST_F(MenuTest, CloseButtonOpensThePanelAndIsIgnoredWhileItIsOpen) {
  TImage* close = menu->Img_CloseButton;
  Enter(close);
  EXPECT_EQ(CellOf(close), 2);
  // A click opens the panel with Yes highlighted and waits for nothing.
  Click(close);
  ASSERT_TRUE(PanelOpen());
  EXPECT_EQ(menu->Img_MenuClose_Yes->Tag(), 1);
  EXPECT_TRUE(waits.empty());

  // Once the panel is open, leaving puts the close button back on cell 1, and later entering or
  // pressing it changes neither its cell nor its Tag.
  Leave(close);
  EXPECT_EQ(CellOf(close), 1);
  EXPECT_EQ(close->Tag(), 0);
  Enter(close);
  EXPECT_EQ(CellOf(close), 1);
  EXPECT_EQ(close->Tag(), 0);
  SendMouse(close, QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(CellOf(close), 1);
  EXPECT_EQ(close->Tag(), 0);
  SendMouse(close, QEvent::MouseButtonRelease, {2, 2}, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(PanelOpen()) << "a click on the close button does not toggle the open panel";
  EXPECT_EQ(main.closes, 0);
}

TEST_F(MenuTest, PanelClicksQuitOrClose) {
  Press(vk::Escape);
  Press(vk::Down);
  // Yes is clicked while No is highlighted, and the window still closes with the close signal.
  Click(menu->Img_MenuClose_Yes);  // a click on Yes is Yes, whatever was highlighted
  EXPECT_EQ(main.closes, 1);
  EXPECT_EQ(signals_, std::vector<std::string>({"close"}));

  // The fake window stays open, and so does the panel: a click on No
  // closes it, with the No press animation.
  ASSERT_TRUE(PanelOpen());
  waits.clear();
  Click(menu->Img_MenuClose_No);
  // A click on No waits 50 ms before the same 70 and 200 ms that Enter on No takes.
  EXPECT_EQ(waits, std::vector<int>({50, 70, 200}));
  EXPECT_FALSE(PanelOpen());
  EXPECT_FALSE(menu->ImgMenu_Start->isHidden());
  EXPECT_EQ(main.closes, 1);
}

TEST_F(MenuTest, UnusableBankIsReportedAndTheMenuStays) {
  struct Case {
    const char* what;
    int rows;  // -1: no file at all
    bool garbage;
  };
  const QString bank = Layout().ProgramFolder + QStringLiteral("Tickets.dbs");
  for (const Case& c : {Case{"missing", -1, false}, Case{"nine questions", 9, false}, Case{"not a bank", 0, true}}) {
    SCOPED_TRACE(c.what);
    // The module is closed before each case so that the next start opens the file afresh.
    DataModule_DB().Close();
    QFile::remove(bank);
    // Only a positive row count writes a bank: the missing case (-1) and the garbage case (0)
    // write none, and the garbage case then fills a new file with 4096 bytes of 'x'.
    if (c.rows > 0) {
      ASSERT_TRUE(WriteBankWith(bank, c.rows));
    }
    if (c.garbage) {
      QFile f(bank);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(4096, 'x'));
    }
    main.reports.clear();
    Up(vk::Enter);
    Press(vk::Enter);
    ASSERT_EQ(main.reports.size(), 1u);
    // Only the start of the message is fixed; anything after the file name is not checked.
    EXPECT_TRUE(main.reports[0].message.startsWith(QStringLiteral("Ошибка чтения файла: Tickets.dbs")))
        << main.reports[0].message.toStdString();
    EXPECT_FALSE(main.reports[0].closeAfter);
    EXPECT_EQ(prepared, 0);
    EXPECT_EQ(Active(), menu);
    EXPECT_TRUE(menu->ImgMenu_Start->isEnabled());
  }
  // With the bank back, the next start works.
  ASSERT_TRUE(QFile::remove(bank));
  ASSERT_TRUE(WriteBankWith(bank, 10));
  Press(vk::Enter);
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(Active(), ticket);
}

TEST_F(MenuTest, AFailingStartStillEnablesTheStartButtonAndKeys) {
  // The throw does not reach the test: after it, the start button is enabled again, the menu stays
  // active and Escape still opens the panel.
  App().BeginTicket = [] { throw std::runtime_error("no ticket"); };
  Press(vk::Enter);
  EXPECT_TRUE(menu->ImgMenu_Start->isEnabled());
  EXPECT_EQ(Active(), menu);
  Press(vk::Escape);
  EXPECT_TRUE(PanelOpen()) << "the menu takes keys again";
}

}  // namespace
