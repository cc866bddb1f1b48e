// The ticket screen: layout, the three question modes, answering by keys
// and mouse, the bottom panel, the question buttons, the clock and the time
// limit. Real widgets on the offscreen platform, the fake main window, a
// small question bank and pictures made here; waits and signals are
// recorded instead of served, and the time limit is driven tick by tick.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <QThread>

#include "support/mouse.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "assets/picclip.h"
#include "assets/picturefile.h"
#include "assets/pngcells.h"
#include "controls/image.h"
#include "controls/imagemouse.h"
#include "controls/label.h"
#include "controls/shape.h"
#include "questionbank/bank_password.h"
#include "questionbank/bank_source.h"
#include "questionbank/sqlite_cipher.h"
#include "questionbank/tickets_db.h"
#include "results/ticket_record.h"
#include "screens/answer_mark.h"
#include "screens/form_ticket.h"
#include "screens/question_view.h"
#include "screens/read_aloud.h"
#include "screens/rule_note.h"
#include "screens/speaker_button.h"
#include "shell/fpagecontrol.h"
#include "shell/layout.h"
#include "shell/picture_cache.h"
#include "sound/settings.h"
#include "sound/signals.h"
#include "support/fake_main_window.h"
#include "support/fake_platform.h"
#include "ticket/ticket_state.h"

namespace {

using testmouse::Click;
using testmouse::SendMouse;

// ---- Pictures ----

// Cell number n of a grid (numbered column by column, from 1) is a solid
// colour with red = 5 n, so the cell a control shows can be read back.
void WriteGrid(const QString& folder, const QString& name, QSize cell, int cols, int rows, int green = 60) {
  // The image is one cell wide per column and one cell high per row, so each cell starts at (c ×
  // width, r × height). RGB32 has no alpha, so every pixel a cell reads back is fully opaque.
  QImage img(cell.width() * cols, cell.height() * rows, QImage::Format_RGB32);
  QPainter p(&img);
  // Cells are numbered column by column: cell (c, r) is number c × rows + r + 1. In the 12 × 4
  // question-button grid, column 2, row 1 is 2 × 4 + 1 + 1 = 10, which gets red 50. The largest
  // grid here has 48 cells, so red stays at or below 240, inside 0..255. The green argument only
  // tells strips apart: Continue uses 160 and the others use 60.
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      p.fillRect(c * cell.width(), r * cell.height(), cell.width(), cell.height(),
                 QColor(5 * (c * rows + r + 1), green, 90));
  // The painter must end before the image is saved, or the fills may not yet be in the image that
  // is written.
  p.end();
  // A fatal assertion inside a void helper only returns from the helper. The calling
  // SetUpTestSuite goes on even if a picture failed to save.
  ASSERT_TRUE(SaveImageAsPictureFile(img, folder + name, PictureKind::Png));
}

// Reads back which grid cell a control shows. It gives 0 for no picture, and 0 is never a real
// cell because numbering starts at 1. For example, red 50 gives cell 10.
int CellNumber(const TImage* img) {
  if (img->Picture().IsEmpty()) return 0;
  // Any pixel would do, because each cell is one solid colour. The top-left corner is the one
  // read.
  return img->Picture().Image().pixelColor(0, 0).red() / 5;
}

// Cell index k of a one-row picture clip strip (a bitmap) has a magenta
// border, which is the strip's transparent colour, around a block with red
// = 10 (k + 1).
void WriteClipStrip(const QString& folder, const QString& name, QSize cell, int cols) {
  // The strip is one row of cols cells, so cell k spans x from k × width to (k + 1) × width.
  QImage img(cell.width() * cols, cell.height(), QImage::Format_RGB32);
  // Magenta is laid down first. What the blocks do not cover stays as a 3-pixel magenta border,
  // the strip's transparent colour.
  img.fill(QColor(255, 0, 255));
  QPainter p(&img);
  // Each block is inset 3 pixels on every side, so a 20 × 36 clock cell holds a 14 × 30 block. Red
  // runs 10, 20, … up to 130 for the 13 clock cells and up to 140 for the 14 arrow frames.
  for (int k = 0; k < cols; ++k)
    p.fillRect(k * cell.width() + 3, 3, cell.width() - 6, cell.height() - 6, QColor(10 * (k + 1), 200, 40));
  p.end();
  // Clip strips are saved as bitmaps and grids as PNG. The clock and arrow strips are therefore
  // loaded through the bitmap path.
  ASSERT_TRUE(SaveImageAsPictureFile(img, folder + name, PictureKind::Bitmap));
}

// A single-colour PNG of the given size. It stands in for every plain layout and question picture
// the screen loads.
void WriteSolid(const QString& folder, const QString& name, QSize size, QColor colour) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(colour);
  ASSERT_TRUE(SaveImageAsPictureFile(img, folder + name, PictureKind::Png));
}

// An empty picture gives an invalid QColor. That colour never equals any of the test colours
// below, so a missing picture fails those comparisons instead of matching by chance.
QColor ColourOf(const TImage* img) {
  if (img->Picture().IsEmpty()) return {};
  const QImage& i = img->Picture().Image();
  // The centre pixel is read. For a clip-strip frame this lands inside the coloured block, away
  // from the transparent border.
  return i.pixelColor(i.width() / 2, i.height() / 2);
}

// The five characters the clock shows, read back from the digit cells.
QString ClockText(const TFormTicket* t) {
  // The clock is drawn into Img_TimeData as five clip cells side by side, each CellWidth wide.
  // Each is sampled at its middle.
  const QImage& img = t->Img_TimeData->Picture().Image();
  const int cw = t->PicClipTimer->CellWidth();
  QString s;
  for (int i = 0; i < 5; ++i) {
    const QColor c = img.pixelColor(i * cw + cw / 2, img.height() / 2);
    // A transparent sample means nothing is drawn there and gives -1. Otherwise red / 10 − 1 is
    // the strip cell index: red 10 is cell 0 and red 110 is cell 10.
    const int k = c.alpha() == 0 ? -1 : c.red() / 10 - 1;
    // Cells 0–9 are read as digits, cell 10 as ':' and cell 11 as '-'. Anything else, including
    // cell 12 and transparent samples, becomes '?'. So "15:00" is cells 1, 5, 10, 0, 0.
    s += k >= 0 && k <= 9 ? QChar('0' + k) : k == 10 ? QChar(':') : k == 11 ? QChar('-') : QChar('?');
  }
  return s;
}

// Each question picture has its own colour, so ColourOf can tell which picture a control shows.
const QColor kQuestionWide(200, 10, 10), kQuestion43(10, 200, 10), kQuestionGraphic(10, 10, 200);
// The variants picture, the overlay and the two answer marks also get distinct colours, for the
// same read-back.
const QColor kVariantsPicture(90, 90, 30), kOverlay(30, 90, 90), kMarkRight(0, 255, 0), kMarkWrong(255, 0, 0);
// The bottom panels, the help tip and the two verdict tips are told apart by colour too. The tip
// colours are near black, so they cannot collide with the others.
const QColor kBottomGreen(0, 180, 0), kBottomRed(180, 0, 0), kHelp(1, 2, 3), kMsgRight(4, 5, 6), kMsgWrong(7, 8, 9);

// ---- The question bank ----

const QString kLong = QStringLiteral(
    "Повернуть направо, пропустив пешеходов, которые переходят проезжую часть дороги, на которую поворачиваете");

// Builds a wide text question named "Вопрос n" on picture QW, with five stored variant texts and a
// right answer. An empty text means that variant is not offered. rotation is stored as
// AutoRotation, and question 4 with rotation 1 is the one whose variant order the shuffle test
// checks.
questionbank::Question Wide(int n, std::array<const char*, 5> texts, int right, int rotation = 0) {
  questionbank::Question q;
  q.QText = QStringLiteral("Вопрос %1").arg(n);
  q.Graph = QStringLiteral("QW");
  q.RightAnswer = right;
  q.AutoRotation = rotation;
  // All five slots are filled, empty ones included. The screen then counts only the non-empty
  // texts: question 1 shows three variants.
  for (int i = 0; i < 5; ++i) q.VarText[i] = QString::fromUtf8(texts[i]);
  return q;
}

// Ten questions in three modes. Question 1 is wide with right answer 2. Question 2 is 4:3 with
// right answer 1. Question 3 is graphic with right answer 3. Question 4 is wide with five
// variants, rotation 1 and a spoken text. Questions 5–10 are plain yes/no with right answer 1.
std::vector<questionbank::Question> Questions() {
  std::vector<questionbank::Question> qs;
  qs.push_back(Wide(1, {"Уступить дорогу", "50 метров", "Ехать дальше.", "", ""}, 2));
  // The 4:3 question stores "Да" and "Нет" at 1 and 3. The empty slot 2 is then filled with the
  // long text, so the long variant sits between two short ones.
  questionbank::Question q43 = Wide(2, {"Да", "", "Нет", "", ""}, 1);
  q43.Aspect_43 = 1;
  q43.Graph = QStringLiteral("Q43");
  q43.VarText[1] = kLong;
  qs.push_back(q43);
  questionbank::Question g;
  g.QText = QStringLiteral("Вопрос 3");
  g.Graph = QStringLiteral("QG");
  // A graphic question takes its variants from one strip picture. Its VarText names an overlay
  // picture instead of a text: variant 1's "OV1" is what Img_Man shows when that variant is
  // selected.
  g.VarGraph = QStringLiteral("GV");
  g.VarText[0] = QStringLiteral("OV1");
  g.RightAnswer = 3;
  qs.push_back(g);
  // Only variant 1 of the graphic question gets a spoken description. The read-aloud test expects
  // the other four to be read by number alone.
  qs.back().VarSay[0] = QStringLiteral("знак пять");
  qs.push_back(Wide(4, {"Альфа", "Бета", "Гамма", "Дельта", "Эпсилон"}, 4, 1));
  // The spoken form carries combining stress marks. Reading aloud uses it in place of QText, as
  // the read-aloud expectation for question 4 shows.
  qs.back().Say = QStringLiteral("Вопро\u0301с четы\u0301ре");
  for (int n = 5; n <= 10; ++n) qs.push_back(Wide(n, {"Да", "Нет", "", "", ""}, 1));
  return qs;
}

// ---- Input ----

// Pressed on the control, dragged off it and released there.
void PressDragOffRelease(QWidget* w) {
  // The release point lies outside every control it is used on, so the control sees a press inside
  // and a release outside.
  const QPoint off(-30, -30);
  // The arguments are the position, the button that changed and the buttons held after the event.
  // The move carries LeftButton as held, as a real drag does.
  SendMouse(w, QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseMove, off, Qt::NoButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, off, Qt::LeftButton, Qt::NoButton);
}

// Maps 1..9 onto consecutive key codes from vk::Digit1. For example, Digit(2) is vk::Digit1 + 1.
uint16_t Digit(int d) { return static_cast<uint16_t>(vk::Digit1 + d - 1); }

// A page that stands for another screen.
class OtherPage : public TScreenForm {
 public:
  // Stands for the menu and results pages. It only needs the object name main routes by and the
  // key handlers.
  explicit OtherPage(const char* name) { setObjectName(QLatin1String(name)); }
  void FormKeyDown(QObject*, uint16_t&, Qt::KeyboardModifiers) override {}
  // Key-up on another page re-arms the shared EnterEscReleased flag. Without it, a key released
  // after the ticket hands over its page would leave the next ticket treating Enter as still held.
  void FormKeyUp(QObject*, uint16_t&, Qt::KeyboardModifiers) override { EnterEscReleased = true; }
};

class TicketScreen : public ::testing::Test {
 protected:
  // SetLayout needs dir_ for the program folder, so the temporary folder is made first. Every
  // picture the layout and the questions load is then written into the layout folder under it.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    ASSERT_TRUE(dir_->isValid());
    // The layout values give both the folder the pictures go into and the scale LayoutTicket later
    // sizes controls by.
    SetLayout();
    const QString f = Layout().ProgramFolder + Layout().LayoutFolder;
    ASSERT_TRUE(QDir().mkpath(f));
    WriteSolid(f, QStringLiteral("BGRND.BPF"), {1200, 768}, QColor(200, 220, 240));
    WriteSolid(f, QStringLiteral("DUMMY_43.BPF"), {678, 509}, Qt::gray);
    WriteSolid(f, QStringLiteral("DUMMY.BPF"), {1011, 307}, Qt::gray);
    WriteSolid(f, QStringLiteral("TASK.BPF"), {814, 64}, Qt::darkBlue);
    WriteSolid(f, QStringLiteral("TaskRect.BPF"), {10, 64}, Qt::darkBlue);
    WriteSolid(f, QStringLiteral("CLOCKBG.BPF"), {210, 64}, Qt::black);
    // QBD is 12 × 4 cells of 54 × 64. Question button n uses cells n × 4 + 1 to n × 4 + 4. The
    // tests read +1 as not answered, +2 as current, +3 as answered right and +4 as answered wrong.
    // For example, button 3 answered wrong shows cell 16, and button 10 reaches cell 44 of the 48.
    WriteGrid(f, QStringLiteral("QBD.BPF"), {54, 64}, 12, 4);
    // The clock's 13 cells are 20 wide. Five of them plus 8 pixels make the 108-pixel clock width
    // the layout test checks.
    WriteClipStrip(f, QStringLiteral("DIGTM.BPF"), {20, 36}, 13);
    // Fourteen 36 × 30 frames for the arrow beside the selected text variant.
    WriteClipStrip(f, QStringLiteral("ANICUR.BPF"), {36, 30}, 14);
    WriteSolid(f, QStringLiteral("VarRight.BPF"), {192, 192}, kMarkRight);
    WriteSolid(f, QStringLiteral("VarNoRight.BPF"), {192, 192}, kMarkWrong);
    WriteSolid(f, QStringLiteral("BottomTrans.BPF"), {1024, 96}, Qt::lightGray);
    WriteSolid(f, QStringLiteral("BottomGreen.BPF"), {1024, 96}, kBottomGreen);
    WriteSolid(f, QStringLiteral("BottomRed.BPF"), {1024, 96}, kBottomRed);
    // Apply, Skip and Continue are one-column strips of four cells. Continue differs from Skip
    // only in green 160, so the tests can tell which strip the shared button shows even when the
    // cell number is the same.
    WriteGrid(f, QStringLiteral("BTNAPPLY.BPF"), {192, 56}, 1, 4);
    WriteGrid(f, QStringLiteral("BTNSKIP.BPF"), {192, 56}, 1, 4);
    WriteGrid(f, QStringLiteral("BTNCONT.BPF"), {192, 56}, 1, 4, 160);
    WriteSolid(f, QStringLiteral("HELP.BPF"), {371, 56}, kHelp);
    WriteSolid(f, QStringLiteral("MSGCORR.BPF"), {371, 56}, kMsgRight);
    WriteSolid(f, QStringLiteral("MSGNOCORR.BPF"), {371, 56}, kMsgWrong);
    // The question pictures use the sizes the layout expects: 1011 × 307 for wide, 678 × 509 for
    // 4:3, and a 1011 × 192 variant strip for graphic questions.
    WriteSolid(f, QStringLiteral("QW.BPF"), {1011, 307}, kQuestionWide);
    WriteSolid(f, QStringLiteral("Q43.BPF"), {678, 509}, kQuestion43);
    WriteSolid(f, QStringLiteral("QG.BPF"), {1011, 307}, kQuestionGraphic);
    WriteSolid(f, QStringLiteral("GV.BPF"), {1011, 192}, kVariantsPicture);
    WriteSolid(f, QStringLiteral("OV1.BPF"), {1011, 307}, kOverlay);
    QString error;
    // The bank is written once for the suite. Tests that need other rows move it aside and put it
    // back.
    ASSERT_TRUE(questionbank::WriteBank(Layout().ProgramFolder + QStringLiteral("Tickets.dbs"), BRIMVALE_BANK_PASSWORD,
                                        Questions(), &error))
        << error.toStdString();
  }
  // The shared question bank is closed before the folder holding its file is deleted.
  static void TearDownTestSuite() {
    DataModule_DB().Close();
    delete dir_;
    dir_ = nullptr;
  }

  // Picks the layout for one 1024 × 768 primary monitor, at the design scale, with the temporary
  // folder as the program folder. SetUp calls it again for every test, so a test that changed the
  // shared layout values does not leak into the next.
  static void SetLayout() {
    LayoutValues& v = Layout();
    // Starting from default values keeps nothing from a previous choice.
    v = LayoutValues{};
    ASSERT_TRUE(ChooseLayout({{0, 0, 1024, 768, true}}, v));
    v.LayoutScale = v.DesignScale();
    v.ProgramFolder = dir_->path() + QLatin1Char('/');
  }

  // Builds real pages on the fake main window. The menu and finish pages are dummies and the
  // ticket page is real. The hooks are wired before the window is shown and laid out, and Start
  // opens ticket 1.
  void SetUp() override {
    SetLayout();
    DataModule_DB().Close();
    DataModule_DB().SetProgramFolder(Layout().ProgramFolder);
    DataModule_DB().OpenQuestionBank();
    ASSERT_TRUE(DataModule_DB().IsUsable()) << DataModule_DB().StatusText().toStdString();
    // The flag starts re-armed so the first Enter a test sends is taken as a fresh press.
    // SignalPlaying starts false so nothing waits for a signal to end.
    EnterEscReleased = true;
    SignalPlaying = false;

    menu = new OtherPage("TabSheet_Menu");
    ticket = new TFormTicket;
    finish = new OtherPage("TabSheet_Finish");
    main.AddPage(menu);
    main.AddPage(ticket);
    main.AddPage(finish);
    main.Install();
    // Runs when the ticket hands over to the results. It counts the handovers and keeps a copy of
    // the result as it was at that moment, since the ticket's own state changes when the next
    // ticket starts.
    App().FillResults = [this] {
      ++results;
      resultAtShow = ticket->State().Result;
    };
    // Animation waits are recorded instead of slept, so a key press runs through at once.
    // duringWait lets a test act inside the first wait: oversleep, let time run out, or press more
    // keys.
    ticket->Hooks.Wait = [this](int ms) {
      waits.push_back(ms);
      if (duringWait) duringWait();
    };
    // The win and lose signals are only counted.
    ticket->Hooks.PlayWin = [this] { ++wins; };
    ticket->Hooks.PlayLose = [this] { ++loses; };
    // The window is shown before the layout is made, and before Start activates the ticket page.
    main.Window()->show();
    ticket->LayoutTicket();
    // An empty report list means every layout picture loaded.
    ASSERT_TRUE(main.reports.empty()) << main.reports.front().message.toStdString();
    Start();
  }

  // What the start menu does: a fresh bank, a new ticket, the ticket page.
  void Start() {
    // Reopening the bank picks up a Tickets.dbs a test has just swapped in. PrepareTicket then
    // builds the ticket from it.
    DataModule_DB().OpenQuestionBank();
    ticket->PrepareTicket();
    main.FPC()->ActivatePage(ticket);
  }

  // Keys go through the main window's handlers, which route them to the active page, as real keys
  // are.
  void Key(uint16_t k) { main.FormKeyDown(nullptr, k, Qt::NoModifier); }
  void KeyUp(uint16_t k) { main.FormKeyUp(nullptr, k, Qt::NoModifier); }
  // A down followed by its up, so the next Press is a new press and not an auto-repeat of a held
  // key.
  void Press(uint16_t k) {
    Key(k);
    KeyUp(k);
  }
  // Selects position pos of the question on screen, applies it and moves on.
  void AnswerWith(int pos) {
    Press(Digit(pos));
    Press(vk::Enter);
    ASSERT_TRUE(State().AnswerShown);
    Press(vk::Enter);
  }
  // Each call is one second of the time limit: 900 calls take the clock from 15:00 to 00:00.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) ticket->Timer_Control_Time_LimitTimer();
  }

  const TicketState& State() const { return ticket->State(); }
  QWidget* ActivePage() { return main.FPC()->currentWidget(); }
  // isHidden reads the widget's own show/hide flag. It does not depend on whether its parents are
  // shown, unlike isVisible.
  bool Shown(const QWidget* w) const { return !w->isHidden(); }

  static QTemporaryDir* dir_;
  fake::FakePlatform platform;
  fake::MainWindow main;
  OtherPage* menu = nullptr;
  TFormTicket* ticket = nullptr;
  OtherPage* finish = nullptr;
  // Counts of results handovers and win and lose signals for the current test.
  int results = 0, wins = 0, loses = 0;
  TicketResult resultAtShow;
  std::vector<int> waits;
  // Called from inside the first Wait that follows. Each test's hook clears itself, so it runs
  // only once.
  std::function<void()> duringWait;
};
QTemporaryDir* TicketScreen::dir_ = nullptr;

TEST_F(TicketScreen, LayoutPlacesTheControlsByTheLayoutValues) {
  // Places are computed from the layout origin, so the test holds whichever origin ChooseLayout
  // picked for 1024 × 768.
  const int OX = Layout().LayoutOriginX, OY = Layout().LayoutOriginY;
  struct Place {
    const QWidget* w;
    int x, y;
  };
  // Centred pictures are placed from the middle, 512. The 1200-wide background starts at 512 − 600
  // = −88, and the 1011-wide question picture at 512 − 505 = 7.
  const Place places[] = {
      {ticket->Img_Background, 512 - 600, 0},
      {ticket->ImgQ_43, OX + R(5), OY + R(122)},
      {ticket->ImgQ, 512 - 1011 / 2, OY + R(122)},
      {ticket->Sh_WhitePanel, 0, OY + R(122) - R(5)},
      {ticket->Img_TaskText, OX, OY},
      {ticket->Img_ClockBG, OX + 1024 - R(164), OY},
      {ticket->Img_QButton[0], OX + R(96), OY},
      {ticket->Img_QButton[9], OX + R(96) + 9 * R(45), OY},
      {ticket->Img_TimeData, OX + 1024 - R(164) + R(40), OY + 32 - 18},
      {ticket->LQ, OX + R(44), OY + R(58)},
      {ticket->L_Var[0], OX + R(180), OY + R(374)},
      {ticket->L_Var[4], OX + R(180), OY + R(374) + 4 * R(30)},
      {ticket->L_Var43[0], OX + R(547), OY + R(122) - R(5) + R(40)},
      {ticket->ImgGraphVar, 512 - 1011 / 2, OY + R(370)},
      {ticket->Img_SensVar[2], 512 - 1011 / 2 + (1011 / 5) * 2, OY + R(370)},
      {ticket->ImageMouse_Apply, 512 - 96, 0},  // y checked below
  };
  // Apply's y is not in the table. It is compared below against the middle of the bottom panel.
  for (const Place& p : places) {
    EXPECT_EQ(p.w->x(), p.x) << p.w->objectName().toStdString();
    if (p.w != ticket->ImageMouse_Apply) {
      EXPECT_EQ(p.w->y(), p.y) << p.w->objectName().toStdString();
    }
  }
  // The white band spans the 4:3 picture; the bottom panel fills the rest
  // of the layout, and the buttons and tip sit on its middle.
  EXPECT_EQ(ticket->Sh_WhitePanel->width(), 1024);
  // The white band is the 4:3 picture's 509 pixels plus a margin above and below.
  EXPECT_EQ(ticket->Sh_WhitePanel->height(), 509 + 2 * R(5));
  const QWidget* panel = ticket->Img_PanelBottom;
  EXPECT_EQ(panel->y(), ticket->Sh_WhitePanel->y() + ticket->Sh_WhitePanel->height());
  // The bottom panel runs from the band's lower edge to the layout's bottom at OY + 768.
  EXPECT_EQ(panel->y() + panel->height(), OY + 768);
  EXPECT_EQ(panel->width(), 1024);
  // Each of the three is centred vertically on the panel with integer halves. A control of odd
  // height therefore sits half a pixel high.
  for (const QWidget* w :
       {static_cast<const QWidget*>(ticket->ImageMouse_Apply), static_cast<const QWidget*>(ticket->ImageMouse_SkipCont),
        static_cast<const QWidget*>(ticket->Img_Tip)})
    EXPECT_EQ(w->y(), panel->y() + panel->height() / 2 - w->height() / 2) << w->objectName().toStdString();
  // Apply is 192 wide and centred, so it starts at 416. Skip/Continue starts after Apply's 192
  // pixels and a gap.
  EXPECT_EQ(ticket->ImageMouse_SkipCont->x(), 512 - 96 + 192 + R(30));
  // The 371-wide tip ends one gap to the left of Apply's left edge at 416.
  EXPECT_EQ(ticket->Img_Tip->x(), 512 - 96 - 371 - R(30));
  EXPECT_EQ(ticket->Img_TimeData->width(), 5 * 20 + 8);
  // Variant click areas are squares the size of the mark.
  EXPECT_EQ(ticket->Img_SensVar[4]->size(), QSize(192, 192));
  EXPECT_EQ(ticket->Sh_VarRect->PenWidth(), R(3));
  EXPECT_EQ(ticket->Sh_Cursor43->PenWidth(), R(2));
  // Numbered copies carry their names and numbers.
  EXPECT_EQ(ticket->findChild<TLabel*>(QStringLiteral("L_Var43_4")), ticket->L_Var43[3]);
  EXPECT_EQ(ticket->findChild<TImage*>(QStringLiteral("Img_QButton_10"))->Tag(), 10);
  EXPECT_EQ(ticket->Img_SensVar[3]->Tag(), 4);
  // Text style: bold, the ticket font height, Arial's metric twin.
  EXPECT_TRUE(ticket->L_Var[2]->Bold());
  EXPECT_EQ(ticket->LQ->FontHeight(), Layout().TicketFontHeight);
  EXPECT_EQ(ticket->L_Var43[1]->FontName(), QStringLiteral("ARIAL.TTF"));
}

TEST_F(TicketScreen, StartShowsQuestionOneInQuestionMode) {
  // Question 1 is current at the start. Its button shows cell 4 + 2 = 6 and each other button n
  // shows n × 4 + 1, for example 41 for question 10.
  EXPECT_EQ(State().CurrentQuestion, 1);
  EXPECT_EQ(ticket->LQ->Caption(), QStringLiteral("Вопрос 1"));
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(CellNumber(ticket->Img_QButton[n - 1]), n * 4 + (n == 1 ? 2 : 1)) << n;
  // Apply starts disabled on cell 4 until a variant is selected. Skip is enabled on cell 1.
  EXPECT_FALSE(ticket->ImageMouse_Apply->isEnabled());
  EXPECT_EQ(CellNumber(ticket->ImageMouse_Apply), 4);
  EXPECT_TRUE(ticket->ImageMouse_SkipCont->isEnabled());
  EXPECT_EQ(CellNumber(ticket->ImageMouse_SkipCont), 1);
  EXPECT_FALSE(Shown(ticket->Img_Tip));
  EXPECT_TRUE(Shown(ticket->Img_PanelBottom));
  EXPECT_FALSE(Shown(ticket->Img_PanelBottom_Res));
  // A new ticket's clock shows the full 15 minutes and its timer runs.
  EXPECT_EQ(ClockText(ticket), QStringLiteral("15:00"));
  EXPECT_TRUE(ticket->Timer_Control_Time_Limit->isActive());
}

TEST_F(TicketScreen, WideTextQuestionShowsItsPictureAndNumberedVariants) {
  EXPECT_TRUE(Shown(ticket->ImgQ));
  EXPECT_FALSE(Shown(ticket->ImgQ_43));
  EXPECT_EQ(ColourOf(ticket->ImgQ), kQuestionWide);
  // Img_Man is shown for a wide question even with no overlay, just with an empty picture.
  EXPECT_TRUE(Shown(ticket->Img_Man));
  EXPECT_TRUE(ticket->Img_Man->Picture().IsEmpty());
  EXPECT_FALSE(Shown(ticket->ImgGraphVar));
  const char* expected[] = {"1.  Уступить дорогу.", "50 метров.", "3.  Ехать дальше."};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Shown(ticket->L_Var[i]), i < 3) << i;
    if (i < 3) {
      EXPECT_EQ(ticket->L_Var[i]->Caption(), QString::fromUtf8(expected[i]));
    }
    EXPECT_FALSE(Shown(ticket->L_Var43[i])) << i;
    EXPECT_FALSE(Shown(ticket->Img_SensVar[i])) << i;
  }
  // Two empty stored texts leave three variants, and VariantCount counts only those.
  EXPECT_EQ(State().VariantCount, 3);
}

TEST_F(TicketScreen, FourThreeQuestionRestacksUnderAWrappedVariant) {
  // Clicking an unanswered question's button moves straight to it.
  Click(ticket->Img_QButton[1]);
  ASSERT_EQ(State().CurrentQuestion, 2);
  EXPECT_TRUE(Shown(ticket->ImgQ_43));
  EXPECT_FALSE(Shown(ticket->ImgQ));
  EXPECT_FALSE(Shown(ticket->Img_Man));
  EXPECT_EQ(ColourOf(ticket->ImgQ_43), kQuestion43);
  // Stored texts 1 and 3 around a long one at 2.
  const TLabel* l1 = ticket->L_Var43[0];
  const TLabel* l2 = ticket->L_Var43[1];
  const TLabel* l3 = ticket->L_Var43[2];
  EXPECT_EQ(l1->Caption(), QStringLiteral("1.  Да."));
  EXPECT_TRUE(l2->Caption().startsWith(QStringLiteral("2.  Повернуть")));
  EXPECT_EQ(l3->Caption(), QStringLiteral("3.  Нет."));
  // The long variant is held to a fixed width. It must wrap to at least three lines; the 2 pixels
  // of slack allow for rounding in line heights.
  EXPECT_EQ(l2->width(), R(218));
  EXPECT_GE(l2->height(), 3 * l1->height() - 2) << "the long variant should wrap to three lines";
  // Labels stack with a fixed gap under each other, so variant 3 moves down by however tall the
  // wrapped variant 2 became.
  EXPECT_EQ(l2->y(), l1->y() + l1->height() + R(20));
  EXPECT_EQ(l3->y(), l2->y() + l2->height() + R(20));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Shown(ticket->L_Var43[i]), i < 3) << i;
    EXPECT_FALSE(Shown(ticket->L_Var[i])) << i;
  }

  // The frame goes around the selected label and blinks strong/pale.
  Press(Digit(2));
  const int p = ticket->Sh_Cursor43->PenWidth();
  EXPECT_TRUE(Shown(ticket->Sh_Cursor43));
  // The frame is 8 pen widths wider on each side and 4 taller above and below. With a 2-pixel pen,
  // a 218 × 60 label gets a frame 32 wider and 16 taller, starting 16 left and 8 up.
  EXPECT_EQ(ticket->Sh_Cursor43->geometry(),
            QRect(l2->x() - 8 * p, l2->y() - 4 * p, l2->width() + 16 * p, l2->height() + 8 * p));
  EXPECT_EQ(ticket->Sh_Cursor43->PenColor(), TFormTicket::SelectedColor());
  // The blink holds the strong colour for 1000 ms, then the pale one for 200 ms. Each timer call
  // switches colour and interval together.
  EXPECT_EQ(ticket->Timer_Blink_ShVarCursor->interval(), 1000);
  ticket->Timer_Blink_ShVarCursorTimer();
  EXPECT_EQ(ticket->Sh_Cursor43->PenColor(), TFormTicket::PaleColor());
  EXPECT_EQ(ticket->Timer_Blink_ShVarCursor->interval(), 200);
  ticket->Timer_Blink_ShVarCursorTimer();
  EXPECT_EQ(ticket->Sh_Cursor43->PenColor(), TFormTicket::SelectedColor());
  EXPECT_EQ(ticket->Timer_Blink_ShVarCursor->interval(), 1000);

  // Back on a wide question, the 4:3 set is gone.
  Click(ticket->Img_QButton[0]);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Shown(ticket->L_Var43[i])) << i;
  EXPECT_FALSE(Shown(ticket->Sh_Cursor43));
}

TEST_F(TicketScreen, GraphicQuestionSelectsByLeftRightAndDigits) {
  Click(ticket->Img_QButton[2]);
  ASSERT_EQ(State().CurrentQuestion, 3);
  EXPECT_EQ(ColourOf(ticket->ImgQ), kQuestionGraphic);
  EXPECT_TRUE(Shown(ticket->ImgGraphVar));
  // The variant strip is centred as the question picture is.
  EXPECT_EQ(ticket->ImgGraphVar->x(), 512 - 1011 / 2);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Shown(ticket->Img_SensVar[i])) << i;
    EXPECT_FALSE(Shown(ticket->L_Var[i])) << i;
    EXPECT_FALSE(Shown(ticket->L_Var43[i])) << i;
  }
  // A graphic question always offers five areas, even though only one overlay is named.
  EXPECT_EQ(State().VariantCount, 5);

  // Up and Down only step through text variants, so the selection stays at 0 and Apply stays
  // disabled.
  Press(vk::Up);
  Press(vk::Down);
  EXPECT_EQ(State().SelectedVariant, 0) << "Up and Down do nothing on graphic variants";
  EXPECT_FALSE(ticket->ImageMouse_Apply->isEnabled());

  // Right with nothing selected starts at variant 1.
  Press(vk::Right);
  EXPECT_EQ(State().SelectedVariant, 1);
  EXPECT_TRUE(ticket->ImageMouse_Apply->isEnabled());
  EXPECT_TRUE(Shown(ticket->Sh_VarRect));
  const TImage* a1 = ticket->Img_SensVar[0];
  // The frame is centred horizontally on the selected area, whatever its own width.
  EXPECT_EQ(ticket->Sh_VarRect->x() + ticket->Sh_VarRect->width() / 2, a1->x() + a1->width() / 2);
  // Selecting variant 1 loads its overlay OV1 into Img_Man.
  EXPECT_EQ(ColourOf(ticket->Img_Man), kOverlay) << "variant 1 has an overlay";
  EXPECT_TRUE(Shown(ticket->Img_Man));

  // Left from variant 1 wraps to the last of the five.
  Press(vk::Left);
  EXPECT_EQ(State().SelectedVariant, 5) << "Left wraps below 1";
  Press(Digit(2));
  EXPECT_EQ(State().SelectedVariant, 2);
  const TImage* a2 = ticket->Img_SensVar[1];
  EXPECT_EQ(ticket->Sh_VarRect->x() + ticket->Sh_VarRect->width() / 2, a2->x() + a2->width() / 2);

  // A click selects as well; applying a wrong one marks both areas.
  Click(ticket->Img_SensVar[3]);
  EXPECT_EQ(State().SelectedVariant, 4);
  // Variant 4 is applied, and the right answer is 3.
  Press(vk::Enter);
  ASSERT_TRUE(State().AnswerShown);
  // The right area gets the green mark picture and the chosen area the red one. Area 1, neither
  // right nor chosen, stays empty.
  EXPECT_EQ(ColourOf(ticket->Img_SensVar[2]), kMarkRight);
  EXPECT_EQ(ColourOf(ticket->Img_SensVar[3]), kMarkWrong);
  EXPECT_TRUE(ticket->Img_SensVar[0]->Picture().IsEmpty());
  EXPECT_EQ(ticket->Sh_VarRect->PenColor(), TFormTicket::WrongColor());
  EXPECT_FALSE(ticket->Timer_Blink_ShVarCursor->isActive());
  const AnswerEntry& e = State().Result.Answer(3);
  EXPECT_EQ(e.Chosen, 4);
  EXPECT_EQ(e.Right, 3);
  // Question 3 answered wrong shows cell 3 × 4 + 4 = 16.
  EXPECT_EQ(CellNumber(ticket->Img_QButton[2]), 3 * 4 + 4) << "answered wrong";
}

TEST_F(TicketScreen, TextQuestionKeysWrapAndIgnoreLeftRight) {
  struct Step {
    uint16_t key;
    int selected;
  };
  // Three variants. Left and Right do nothing on text. Up from nothing wraps to 3, then goes to 2.
  // Down goes to 3, then wraps to 1. Digits above VariantCount (4, 5) are ignored. Space leaves
  // the selection as it is.
  const Step steps[] = {
      {vk::Left, 0}, {vk::Right, 0}, {vk::Up, 3},    {vk::Up, 2},   {vk::Down, 3}, {vk::Down, 1},  {Digit(3), 3},
      {Digit(4), 3}, {Digit(5), 3},  {vk::Right, 3}, {vk::Left, 3}, {Digit(1), 1}, {vk::Space, 1},
  };
  for (const Step& s : steps) {
    Press(s.key);
    EXPECT_EQ(State().SelectedVariant, s.selected) << "key " << s.key;
  }
  // The selected text is coloured, the arrow points at it, Apply is ready.
  EXPECT_EQ(ticket->L_Var[0]->FontColor(), TFormTicket::SelectedColor());
  EXPECT_EQ(ticket->L_Var[1]->FontColor(), QColor(Qt::black));
  const TLabel* l = ticket->L_Var[0];
  EXPECT_TRUE(Shown(ticket->ImageMouse_VarCurs));
  // The arrow is centred vertically on the selected label.
  EXPECT_EQ(ticket->ImageMouse_VarCurs->y(), l->y() + l->height() / 2 - ticket->ImageMouse_VarCurs->height() / 2);
  EXPECT_TRUE(ticket->Timer_AniCursor->isActive());
  EXPECT_TRUE(ticket->ImageMouse_Apply->isEnabled());
  EXPECT_EQ(CellNumber(ticket->ImageMouse_Apply), 1);
  EXPECT_TRUE(Shown(ticket->Img_Tip));
  EXPECT_EQ(ColourOf(ticket->Img_Tip), kHelp);

  // The arrow runs through its 14 frames, holding frame 0 for two ticks.
  const QColor frame0 = ColourOf(ticket->ImageMouse_VarCurs);
  EXPECT_EQ(frame0.red(), 10);
  // The first tick still shows frame 0, so the first frame is held for two ticks.
  ticket->Timer_AniCursorTimer();
  EXPECT_EQ(ColourOf(ticket->ImageMouse_VarCurs).red(), 10);
  // Thirteen more ticks, fourteen in all, reach frame 13 at red 140. The fifteenth leaves
  // ArrowFrame at 1.
  for (int k = 2; k <= 14; ++k) ticket->Timer_AniCursorTimer();
  EXPECT_EQ(ColourOf(ticket->ImageMouse_VarCurs).red(), 140);
  ticket->Timer_AniCursorTimer();
  EXPECT_EQ(ticket->ArrowFrame(), 1);
}

TEST_F(TicketScreen, MouseSelectsATextVariant) {
  Click(ticket->L_Var[2]);
  EXPECT_EQ(State().SelectedVariant, 3);
  EXPECT_EQ(ticket->L_Var[2]->FontColor(), TFormTicket::SelectedColor());
  EXPECT_TRUE(ticket->ImageMouse_Apply->isEnabled());
  // Applying by mouse: the right variant is 2, so 3 is wrong.
  Click(ticket->ImageMouse_Apply);
  ASSERT_TRUE(State().AnswerShown);
  EXPECT_EQ(ticket->L_Var[1]->FontColor(), TFormTicket::RightColor());
  EXPECT_EQ(ticket->L_Var[2]->FontColor(), TFormTicket::WrongColor());
  // After Apply the plain bottom panel and Apply give way to the red result panel and the
  // wrong-answer tip. The same button becomes Continue: cell 1 of the strip with green 160.
  EXPECT_EQ(ColourOf(ticket->Img_PanelBottom_Res), kBottomRed);
  EXPECT_EQ(ColourOf(ticket->Img_Tip), kMsgWrong);
  EXPECT_FALSE(Shown(ticket->Img_PanelBottom));
  EXPECT_FALSE(Shown(ticket->ImageMouse_Apply));
  EXPECT_TRUE(ticket->ContinueMode);
  EXPECT_EQ(CellNumber(ticket->ImageMouse_SkipCont), 1);
  EXPECT_EQ(ticket->ImageMouse_SkipCont->Picture().Image().pixelColor(0, 0).green(), 160) << "the Continue strip";
  // Selection is frozen while feedback shows.
  Click(ticket->L_Var[0]);
  Press(Digit(1));
  EXPECT_EQ(State().SelectedVariant, 3);
  // Continue by mouse: the next question, back in question mode.
  Click(ticket->ImageMouse_SkipCont);
  EXPECT_EQ(State().CurrentQuestion, 2);
  EXPECT_FALSE(State().AnswerShown);
  EXPECT_FALSE(ticket->ContinueMode);
  EXPECT_TRUE(Shown(ticket->Img_PanelBottom));
  EXPECT_FALSE(Shown(ticket->Img_PanelBottom_Res));
  EXPECT_EQ(ColourOf(ticket->Img_Tip), kHelp);
  EXPECT_FALSE(Shown(ticket->Img_Tip));
}

TEST_F(TicketScreen, EnterWithNothingSelectedSkips) {
  // Enter with nothing selected acts as Skip. Its press animation is four recorded 50 ms waits.
  Press(vk::Enter);
  EXPECT_EQ(State().CurrentQuestion, 2);
  EXPECT_EQ(waits, (std::vector<int>{50, 50, 50, 50}));
  EXPECT_EQ(State().Result.AnsweredCount(), 0);
  // Question 1 goes back to the not-answered cell 5 and question 2 becomes current at cell 10.
  // Nothing is counted as answered.
  EXPECT_EQ(CellNumber(ticket->Img_QButton[0]), 1 * 4 + 1) << "question 1 back to not answered";
  EXPECT_EQ(CellNumber(ticket->Img_QButton[1]), 2 * 4 + 2);
  // After the animation the screen takes keys again.
  EXPECT_TRUE(ticket->KeyIsReady());
}

// The four steps keep to one clock from the key: a first wait that
// oversleeps by 80 ms leaves the three others only what is left of the
// 200 ms.
TEST_F(TicketScreen, AnOversleptAnimationStepShortensTheRest) {
  // The Wait hook does not sleep, so this 130 ms sleep is the first 50 ms step plus an 80 ms
  // overrun. The four steps share a 200 ms clock from the key, so 130 ms are already gone.
  duringWait = [this] {
    // Cleared before sleeping so later waits do not run it again.
    duringWait = nullptr;
    QThread::msleep(50 + 80);
  };
  Press(vk::Enter);
  ASSERT_EQ(waits.size(), 4u);
  EXPECT_EQ(waits[0], 50);
  // The second step was due at 100 ms and 130 ms have passed, so it waits 0. The last two together
  // get at most the 70 ms left.
  EXPECT_EQ(waits[1], 0) << "the second step is already over";
  EXPECT_LE(waits[1] + waits[2] + waits[3], 200 - 50 - 80);
  EXPECT_EQ(State().CurrentQuestion, 2);
}

TEST_F(TicketScreen, HeldEnterActsOnce) {
  // 2 is question 1's right variant.
  Press(Digit(2));
  // Key-down only, with no key-up, as a held key gives.
  Key(vk::Enter);  // applies
  ASSERT_TRUE(State().AnswerShown);
  EXPECT_EQ(State().Result.Answer(1).Correct, 1);
  EXPECT_EQ(CellNumber(ticket->Img_QButton[0]), 1 * 4 + 3) << "answered right";
  // Auto-repeats of the held Enter neither continue nor re-apply. The question stays 1 with
  // feedback up.
  Key(vk::Enter);  // auto-repeat of the held key
  Key(vk::Enter);
  EXPECT_TRUE(State().AnswerShown);
  EXPECT_EQ(State().CurrentQuestion, 1);
  // The key-up re-arms Enter, and the next press is Continue.
  KeyUp(vk::Enter);
  Key(vk::Enter);
  EXPECT_EQ(State().CurrentQuestion, 2);
  EXPECT_FALSE(State().AnswerShown);
}

TEST_F(TicketScreen, ApplyDraggedOffStillAppliesSkipDoesNot) {
  // Skip dragged off and released does nothing, and its picture returns to the plain cell 1.
  PressDragOffRelease(ticket->ImageMouse_SkipCont);
  EXPECT_EQ(State().CurrentQuestion, 1);
  EXPECT_EQ(CellNumber(ticket->ImageMouse_SkipCont), 1);

  Press(Digit(1));
  // Apply still applies when the release lands off it. The chosen variant is 1.
  PressDragOffRelease(ticket->ImageMouse_Apply);
  EXPECT_TRUE(State().AnswerShown);
  EXPECT_EQ(State().Result.Answer(1).Chosen, 1);

  // The same button as Continue, dragged off, does not move on.
  PressDragOffRelease(ticket->ImageMouse_SkipCont);
  EXPECT_TRUE(State().AnswerShown) << "Continue dragged off does nothing";
  EXPECT_EQ(State().CurrentQuestion, 1);

  // Right-button presses do nothing on either.
  SendMouse(ticket->ImageMouse_SkipCont, QEvent::MouseButtonPress, {2, 2}, Qt::RightButton, Qt::RightButton);
  SendMouse(ticket->ImageMouse_SkipCont, QEvent::MouseButtonRelease, {2, 2}, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(State().CurrentQuestion, 1);
}

TEST_F(TicketScreen, QuestionButtonsIgnoredDuringFeedbackAndWhenAnswered) {
  Press(Digit(1));
  Press(vk::Enter);
  ASSERT_TRUE(State().AnswerShown);
  // While feedback is up, question buttons do nothing.
  Click(ticket->Img_QButton[4]);
  EXPECT_EQ(State().CurrentQuestion, 1);
  Press(vk::Enter);  // Continue
  ASSERT_EQ(State().CurrentQuestion, 2);
  // Once answered, a question's button cannot reopen it. An unanswered question's button still
  // moves.
  Click(ticket->Img_QButton[0]);
  EXPECT_EQ(State().CurrentQuestion, 2) << "question 1 is answered";
  Click(ticket->Img_QButton[4]);
  EXPECT_EQ(State().CurrentQuestion, 5);
}

TEST_F(TicketScreen, ShuffledQuestionKeepsItsOrderWhenItComesBack) {
  Click(ticket->Img_QButton[3]);
  ASSERT_EQ(State().CurrentQuestion, 4);
  QStringList first;
  // Every shown caption starts with its screen position, whatever stored variant sits there.
  for (int i = 0; i < 5; ++i) {
    first << ticket->L_Var[i]->Caption();
    EXPECT_TRUE(first.back().startsWith(QString::number(i + 1) + QStringLiteral(".  "))) << i;
  }
  // RightPos is where the right stored variant, Дельта (stored fourth), landed after the shuffle.
  const int rightPos = State().Plan(4).RightPos;
  EXPECT_TRUE(ticket->L_Var[rightPos - 1]->Caption().contains(QStringLiteral("Дельта")));
  // Skipping and coming back must show the same order. The plan is made once per ticket, not per
  // visit.
  Press(vk::Enter);  // skip
  Click(ticket->Img_QButton[3]);
  QStringList again;
  for (int i = 0; i < 5; ++i) again << ticket->L_Var[i]->Caption();
  EXPECT_EQ(again, first);
  // Answering at the shuffled right position counts as correct.
  Press(Digit(rightPos));
  Press(vk::Enter);
  EXPECT_EQ(State().Result.Answer(4).Correct, 1);
}

TEST_F(TicketScreen, SkipIsDisabledOnTheLastOpenQuestion) {
  // Applying position 1 nine times answers questions 1–9 in order, leaving 10 the only open one.
  for (int n = 1; n <= 9; ++n) AnswerWith(1);
  ASSERT_EQ(State().Result.AnsweredCount(), 9);
  ASSERT_EQ(State().CurrentQuestion, 10);
  // With nowhere left to skip to, Skip is disabled on its disabled cell 4.
  EXPECT_FALSE(ticket->ImageMouse_SkipCont->isEnabled());
  EXPECT_EQ(CellNumber(ticket->ImageMouse_SkipCont), 4);
  Press(vk::Enter);
  // Enter with no selection then neither moves nor ends the ticket.
  EXPECT_EQ(State().CurrentQuestion, 10) << "Enter with nothing selected has nowhere to skip";
  EXPECT_EQ(ActivePage(), ticket);
}

// A strip whose picture is too small for its grid is cut into no cells at
// all. A button that is to show a cell of it then shows no picture, not the
// picture of its previous state (Skip's on the Continue button, "current"
// on an answered question's button, plain Apply while hovered).
TEST_F(TicketScreen, AMissingStripCellClearsThePicture) {
  using testmouse::Enter;
  // Each case breaks one strip in memory. It names the file, the strip, a picture size too small
  // to cut into cells, an action before the break, the action that must then show a cell, and the
  // image that must come out empty.
  struct Case {
    const char* file;
    TPNGCells* strip;
    QSize size;
    std::function<void()> before, act;
    TImage* image;
  } cases[] = {
      {"BTNCONT.BPF",
       ticket->PNGCells_BtnContinue,
       {192, 3},
       [] {},
       [this] {
         // Applying an answer turns Skip into Continue. Continue's strip is the broken one.
         Press(Digit(1));
         Press(vk::Enter);
       },
       ticket->ImageMouse_SkipCont},
      {"QBD.BPF",
       ticket->PNGCells_QButton,
       {11, 256},
       [] {},
       [this] {
         // Answering question 1 sends its button to an answered cell of the broken grid.
         Press(Digit(1));
         Press(vk::Enter);
       },
       ticket->Img_QButton[0]},
      {"BTNAPPLY.BPF",
       ticket->PNGCells_BtnApply,
       {192, 3},
       [this] { Press(Digit(1)); },
       [this] { Enter(ticket->ImageMouse_Apply); },
       ticket->ImageMouse_Apply},
  };
  // The small picture goes into its own folder, so the layout folder's good pictures stay as they
  // were.
  QTemporaryDir small;
  ASSERT_TRUE(small.isValid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case starts a fresh ticket through the menu. The image then shows a real cell before
    // the break.
    main.FPC()->ActivatePage(menu);
    Start();
    c.before();
    // A picture here proves the later empty one was cleared, not never set.
    ASSERT_FALSE(c.image->Picture().IsEmpty());
    WriteSolid(small.path() + QLatin1Char('/'), QLatin1String(c.file), c.size, Qt::yellow);
    // Only the strip's in-memory PNG is replaced and recut. No file the layout reads changes.
    ASSERT_TRUE(LoadPngFile(c.strip->PNG(), small.filePath(QLatin1String(c.file)), PictureKey));
    c.strip->MakeCells();
    // A 192 × 3 or 11 × 256 picture yields no cells for these grids.
    ASSERT_EQ(c.strip->CellCount(), 0);
    c.act();
    EXPECT_TRUE(c.image->Picture().IsEmpty()) << "still shows cell " << CellNumber(c.image);
  }
}

TEST_F(TicketScreen, EscapeBeforeTenAnswersGoesToTheMenu) {
  Press(Digit(1));
  Press(vk::Enter);
  ASSERT_TRUE(State().AnswerShown);
  // Escape leaves the ticket for the menu with no results handover and no win signal.
  Press(vk::Escape);
  EXPECT_EQ(ActivePage(), menu);
  EXPECT_EQ(results, 0);
  EXPECT_EQ(wins, 0);
  // The stopped clock shows cells 11, 11, 10, 11, 11: dashes around the colon.
  EXPECT_EQ(ClockText(ticket), QStringLiteral("--:--"));
  EXPECT_FALSE(ticket->Timer_Control_Time_Limit->isActive());
  EXPECT_FALSE(Shown(ticket->ImageMouse_VarCurs));
  // The answer given before Escape is still in the state after leaving.
  EXPECT_EQ(State().Result.AnsweredCount(), 1) << "nothing is cleared until the next ticket";

  // The next ticket starts from zero at 15:00.
  Start();
  EXPECT_EQ(State().Result.AnsweredCount(), 0);
  EXPECT_EQ(State().CurrentQuestion, 1);
  EXPECT_EQ(CellNumber(ticket->Img_QButton[0]), 1 * 4 + 2);
  EXPECT_EQ(ClockText(ticket), QStringLiteral("15:00"));
  EXPECT_TRUE(ticket->Timer_Control_Time_Limit->isActive());
  EXPECT_FALSE(State().AnswerShown);
  EXPECT_TRUE(Shown(ticket->ImageMouse_Apply));
}

TEST_F(TicketScreen, AfterTheTenthAnswerEscapeAndContinueShowTheResults) {
  for (const uint16_t finishKey : {vk::Escape, vk::Enter}) {
    // The second round starts a new ticket through the menu and zeroes the counters, so each
    // finishing key is checked alone.
    if (finishKey == vk::Enter) {
      main.FPC()->ActivatePage(menu);
      Start();
      results = wins = 0;
    }
    for (int n = 1; n <= 9; ++n) AnswerWith(1);
    // Five seconds pass before the tenth answer, so the clock stops at 14:55 and TimeUsed is 5.
    Tick(5);
    Press(Digit(2));
    Press(vk::Enter);
    ASSERT_EQ(State().Result.AnsweredCount(), 10);
    // The tenth Apply stops the time limit but stays on the ticket page with feedback up.
    EXPECT_FALSE(ticket->Timer_Control_Time_Limit->isActive());
    EXPECT_EQ(ClockText(ticket), QStringLiteral("14:55")) << "the clock stops at the time left";
    EXPECT_EQ(State().Result.TimeUsed, 5);
    EXPECT_EQ(ActivePage(), ticket);
    // Either Escape or Enter (Continue) hands over. The win signal plays once and the results see
    // all ten answers and the five seconds.
    Press(finishKey);
    EXPECT_EQ(ActivePage(), finish);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(results, 1);
    EXPECT_EQ(resultAtShow.AnsweredCount(), 10);
    EXPECT_EQ(resultAtShow.TimeUsed, 5);
  }
}

TEST_F(TicketScreen, ContinueClickAfterTheTenthAnswerFinishesOnce) {
  for (int n = 1; n <= 9; ++n) AnswerWith(1);
  Press(Digit(1));
  Press(vk::Enter);
  // The second click finds Continue already disabled after the first finished the ticket. One
  // handover and one win follow.
  Click(ticket->ImageMouse_SkipCont);
  Click(ticket->ImageMouse_SkipCont);
  EXPECT_EQ(ActivePage(), finish);
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(results, 1);
  EXPECT_FALSE(ticket->ImageMouse_SkipCont->isEnabled());
}

TEST_F(TicketScreen, ClockCountsDownAndResetsWhenLeft) {
  EXPECT_EQ(ClockText(ticket), QStringLiteral("15:00"));
  // One tick takes 15:00 to 14:59. Fifty-nine more reach 14:00.
  Tick();
  EXPECT_EQ(ClockText(ticket), QStringLiteral("14:59"));
  Tick(59);
  EXPECT_EQ(ClockText(ticket), QStringLiteral("14:00"));
  // Texts that are not five characters are not drawn.
  ticket->DrawClock(QStringLiteral("100:00"));
  EXPECT_EQ(ClockText(ticket), QStringLiteral("14:00"));
  // Leaving the ticket replaces the time with dashes.
  Press(vk::Escape);
  EXPECT_EQ(ClockText(ticket), QStringLiteral("--:--"));
}

TEST_F(TicketScreen, NineHundredTicksEndTheTicket) {
  // Four answers, then the fifth applied with its feedback still up when time runs out.
  for (int n = 1; n <= 4; ++n) AnswerWith(1);
  Press(Digit(2));
  Press(vk::Enter);  // the fifth answer's feedback is on screen
  ASSERT_TRUE(State().AnswerShown);
  // After 899 seconds one second is left, and the ticket is still on screen.
  Tick(899);
  EXPECT_EQ(ClockText(ticket), QStringLiteral("00:01"));
  EXPECT_EQ(ActivePage(), ticket);
  EXPECT_EQ(loses, 0);
  // The 900th second ends the ticket: lose signal, results handed over with TimeUsed 900. The
  // fifth applied answer counts even though Continue was never pressed. Questions 6–10 stay
  // unanswered.
  Tick();
  EXPECT_EQ(loses, 1);
  EXPECT_EQ(wins, 0);
  EXPECT_EQ(results, 1);
  EXPECT_EQ(ActivePage(), finish);
  EXPECT_EQ(resultAtShow.TimeUsed, 900);
  EXPECT_EQ(resultAtShow.AnsweredCount(), 5);
  for (int q = 6; q <= 10; ++q) EXPECT_EQ(resultAtShow.Answer(q).Answered, 0) << q;
  EXPECT_FALSE(ticket->Timer_Control_Time_Limit->isActive());
}

TEST_F(TicketScreen, TimeOutDuringAKeyAnimationEndsTheTicketWithoutTheAnswer) {
  // A selection is made with one second left.
  Press(Digit(1));
  Tick(899);
  // The last second arrives inside Apply's first animation wait.
  duringWait = [this] {
    duringWait = nullptr;
    Tick();  // the 900th second arrives while Apply is being pressed
  };
  Press(vk::Enter);
  EXPECT_EQ(ActivePage(), finish);
  EXPECT_EQ(loses, 1);
  // The Apply under way is dropped: no answer recorded and no feedback shown.
  EXPECT_EQ(State().Result.AnsweredCount(), 0);
  EXPECT_EQ(State().Result.TimeUsed, 900);
  EXPECT_FALSE(State().AnswerShown);
  // Only the first of the four waits ran. The rest stopped once the ticket ended.
  EXPECT_EQ(waits.size(), 1u) << "the animation stops with the ticket";
  EXPECT_TRUE(ticket->KeyIsReady());
  // A late mouse release on Apply changes nothing either.
  SendMouse(ticket->ImageMouse_Apply, QEvent::MouseButtonRelease, {2, 2}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(State().Result.AnsweredCount(), 0);
}

TEST_F(TicketScreen, KeysDuringAKeyAnimationAreIgnored) {
  Press(Digit(1));
  duringWait = [this] {
    duringWait = nullptr;
    // The flag is re-armed so the nested Enter is not turned away only as a held key. It must be
    // turned away because an animation is running.
    EnterEscReleased = true;
    Press(vk::Enter);  // nested key-down: ignored
    Press(Digit(2));
    Click(ticket->ImageMouse_Apply);  // a click meanwhile does not apply twice
  };
  Press(vk::Enter);
  // Only the outer Apply took effect. The nested digit and click did not change the choice or
  // apply twice, and the question stays 1.
  EXPECT_EQ(State().Result.AnsweredCount(), 1);
  EXPECT_EQ(State().Result.Answer(1).Chosen, 1);
  EXPECT_EQ(State().CurrentQuestion, 1);
}

// A bank whose rows lack fields (and a missing picture) never crashes the
// screen: the question shows what it has, the failures are reported.
TEST_F(TicketScreen, MissingFieldsAndPicturesAreReportedNotFatal) {
  const QString path = Layout().ProgramFolder + QStringLiteral("Tickets.dbs");
  const QString saved = path + QStringLiteral(".saved");
  // The good bank is moved aside and put back right after Start has read the replacement.
  ASSERT_TRUE(QFile::rename(path, saved));
  {
    sqlite_cipher::Db db;
    ASSERT_TRUE(db.OpenForWriting(path, BRIMVALE_BANK_PASSWORD));
    // The table has only QText, Graph and two variant texts. There is no RightAnswer, no Aspect_43
    // and no VarGraph.
    ASSERT_TRUE(
        db.Exec("CREATE TABLE \"Tab_Tickets\" (\"QText\" TEXT, \"Graph\" TEXT, \"VarText_1\" TEXT, "
                "\"VarText_2\" TEXT)"));
    // Ten rows, each naming the picture NOPE, which no file provides.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(db.Exec("INSERT INTO \"Tab_Tickets\" VALUES ('Q', 'NOPE', 'A', 'B')"));
    db.Close();
  }
  main.FPC()->ActivatePage(menu);
  // Reports are cleared first, so the ones checked come from this ticket alone.
  main.reports.clear();
  Start();
  QFile::remove(path);
  QFile::rename(saved, path);

  EXPECT_EQ(State().CurrentQuestion, 1);
  EXPECT_EQ(ticket->LQ->Caption(), QStringLiteral("Q"));
  // Two non-empty variant texts give two variants.
  EXPECT_EQ(State().VariantCount, 2);
  ASSERT_FALSE(main.reports.empty());
  EXPECT_EQ(main.reports.front().message, QStringLiteral("Ошибка чтения файла: NOPE.BPF"));
  // A missing question picture is reported without ending the program, unlike a missing layout
  // picture.
  EXPECT_FALSE(main.reports.front().closeAfter);
  // The question picture is left empty, not showing the previous ticket's question 1.
  EXPECT_TRUE(ticket->ImgQ->Picture().IsEmpty()) << "no stale picture stands in";
  // Without RightAnswer nothing is right, but the answer is still taken.
  AnswerWith(1);
  EXPECT_EQ(State().Result.WrongCount, 1);
}

TEST_F(TicketScreen, PictureNamesCannotLeaveTheLayoutFolder) {
  const QString path = Layout().ProgramFolder + QStringLiteral("Tickets.dbs");
  const QString saved = path + QStringLiteral(".saved");
  // A real picture one folder up, which a name with "../" would reach.
  WriteSolid(Layout().ProgramFolder, QStringLiteral("OUT.BPF"), {10, 10}, Qt::red);
  ASSERT_TRUE(QFile::rename(path, saved));
  auto qs = Questions();
  // Question 1's picture name points one folder up.
  qs[0].Graph = QStringLiteral("../OUT");
  QString error;
  ASSERT_TRUE(questionbank::WriteBank(path, BRIMVALE_BANK_PASSWORD, qs, &error));
  main.FPC()->ActivatePage(menu);
  main.reports.clear();
  Start();
  QFile::remove(path);
  QFile::rename(saved, path);
  // The picture outside the layout folder is not shown, and the name is reported as unreadable.
  EXPECT_TRUE(ticket->ImgQ->Picture().IsEmpty());
  ASSERT_FALSE(main.reports.empty());
  EXPECT_EQ(main.reports.front().message, QStringLiteral("Ошибка чтения файла: ../OUT.BPF"));
}

TEST_F(TicketScreen, NoBankShowsAnEmptyQuestionWithoutCrashing) {
  DataModule_DB().Close();
  // No bank exists in this folder, so the question data module cannot open one.
  DataModule_DB().SetProgramFolder(Layout().ProgramFolder + QStringLiteral("nowhere/"));
  main.FPC()->ActivatePage(menu);
  ticket->PrepareTicket();
  main.FPC()->ActivatePage(ticket);
  EXPECT_EQ(State().CurrentQuestion, 1);
  EXPECT_TRUE(ticket->LQ->Caption().isEmpty());
  // With no bank, question 1 has empty text and no variants, so arrows select nothing and Apply
  // stays disabled.
  EXPECT_EQ(State().VariantCount, 0);
  Press(vk::Down);
  Press(vk::Up);
  EXPECT_EQ(State().SelectedVariant, 0);
  EXPECT_FALSE(ticket->ImageMouse_Apply->isEnabled());
  // Enter still skips to question 2, and no answer is counted.
  Press(vk::Enter);
  EXPECT_EQ(State().CurrentQuestion, 2);
  EXPECT_EQ(State().Result.AnsweredCount(), 0);
}

TEST_F(TicketScreen, AMissingLayoutPictureEndsTheProgramThroughTheErrorDialog) {
  const QString file = Layout().ProgramFolder + Layout().LayoutFolder + QStringLiteral("HELP.BPF");
  // Only the help tip's picture is moved away, and it is back right after the layout so the
  // fixture's own form stays complete.
  ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".x")));
  // A second form is laid out so the fixture's ticket keeps its loaded pictures.
  TFormTicket other;
  other.LayoutTicket();
  QFile::rename(file + QStringLiteral(".x"), file);
  ASSERT_EQ(main.reports.size(), 1u);
  EXPECT_EQ(main.reports[0].message, QStringLiteral("Ошибка чтения файла: HELP.BPF"));
  // A missing layout picture is reported with closeAfter set, so the program ends after the
  // dialog.
  EXPECT_TRUE(main.reports[0].closeAfter);
}

// The clock digits and the arrow frames are bitmaps; one cut short (a copy
// broken off halfway) must fail to load like a missing one, and end the
// program through the error dialog instead of showing unset pixels.
TEST_F(TicketScreen, ACutShortClipStripEndsTheProgramThroughTheErrorDialog) {
  for (const char* name : {"DIGTM.BPF", "ANICUR.BPF"}) {
    SCOPED_TRACE(name);
    const QString file = Layout().ProgramFolder + Layout().LayoutFolder + QLatin1String(name);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is kept to write back, then only its first half is written.
    const QByteArray whole = f.readAll();
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(whole.left(whole.size() / 2));
    f.close();
    main.reports.clear();
    {
      TFormTicket other;
      other.LayoutTicket();
    }
    // The file is restored before any assertion, so a failed check cannot leave a broken strip for
    // the next name or test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(whole);
    f.close();
    ASSERT_EQ(main.reports.size(), 1u);
    EXPECT_EQ(main.reports[0].message, QStringLiteral("Ошибка чтения файла: ") + QLatin1String(name));
    EXPECT_TRUE(main.reports[0].closeAfter);
  }
}

// ---- The next question's pictures, decoded ahead ----

// The pictures a load on the GUI thread opened since the log was cleared,
// but for the overlay a graphic variant's selection loads.
int PicturesDecodedHere() {
  // Counts logged picture loads except OV1.BPF. Selecting a graphic variant loads its overlay on
  // the spot, and the overlay is not decoded ahead.
  int n = 0;
  for (const QString& path : PictureLoads().paths) n += QFileInfo(path).fileName() == QLatin1String("OV1.BPF") ? 0 : 1;
  return n;
}

// A whole ticket, the first question skipped and coming back at the end:
// after the first question, every question change and every feedback after
// Apply takes its pictures from the decode-ahead, none is decoded on the
// GUI thread, and no more than one question's pictures (picture and
// variants picture) are held ahead at once.
TEST_F(TicketScreen, NextQuestionsPicturesAreDecodedAheadWithinTheirBound) {
  PictureCache& ahead = ticket->QuestionPicturesAhead();
  ASSERT_TRUE(ahead.Enabled());
  PictureLoadLog& log = PictureLoads();
  // Load logging is turned on for this test. The guard turns it off however the test leaves.
  log.on = true;
  const auto loggedOff = qScopeGuard([&] { log.on = false; });
  // The cache's tallies add up over the fixture's whole life, so only the growth from here is
  // checked.
  const PictureCache::Tally before = ahead.Tallied();
  int changes = 0, pictures = 0;
  // Run after each question change. It checks that the new question's pictures came from ahead,
  // that at most two pictures are held, and that the right picture is on screen. It also counts
  // how many pictures the question needed.
  const auto moved = [&](int expected) {
    ++changes;
    EXPECT_EQ(State().CurrentQuestion, expected);
    EXPECT_EQ(PicturesDecodedHere(), 0) << "question " << expected
                                        << " or the feedback before it decoded on the GUI thread";
    EXPECT_LE(ahead.Held(), 2);
    // The bank's own row for the question gives its mode independently of what the screen decided.
    ASSERT_TRUE(DataModule_DB().SetRecNo(expected));
    const questionbank::QuestionMode mode = questionbank::ReadQuestion(DataModule_DB()).Mode();
    const bool graphic = mode == questionbank::QuestionMode::Graphic;
    const bool is43 = mode == questionbank::QuestionMode::Text43;
    // A graphic question needs its picture and its variants picture; the others need one.
    pictures += graphic ? 2 : 1;
    const QColor shown = ColourOf(is43 ? ticket->ImgQ_43 : ticket->ImgQ);
    EXPECT_EQ(shown, graphic ? kQuestionGraphic : is43 ? kQuestion43 : kQuestionWide) << "question " << expected;
    if (graphic) {
      EXPECT_EQ(ColourOf(ticket->ImgGraphVar), kVariantsPicture);
    }
    // The log restarts, so the next check sees only that step's loads.
    log.paths.clear();
  };
  // Pictures loaded for question 1 at Start are not counted. Only changes after it must come from
  // ahead.
  log.paths.clear();
  Press(vk::Enter);  // skips question 1
  moved(2);
  // Questions 2 to 10 are answered in turn. After 10 the only open question left is 1, skipped at
  // the start.
  for (int n = 2; n <= kQuestionCount; ++n) {
    AnswerWith(1);
    moved(n == kQuestionCount ? 1 : n + 1);
  }
  // On the last open question there is no next question to decode.
  EXPECT_EQ(ahead.Held(), 0) << "nothing left to decode ahead on the last open question";
  const PictureCache::Tally used = ahead.Tallied();
  // One skip plus nine answers make ten changes.
  EXPECT_EQ(changes, 10);
  // At least every needed picture was served from ahead, and the most held at once never passed
  // two.
  EXPECT_GE(used.served - before.served, pictures);
  EXPECT_LE(used.mostHeld, 2);
}

// Damaged, missing and changed question pictures give the same reports, in
// the same order and at the same question, and the same pixels, with the
// decode-ahead on and off; a picture changed on disk after it was decoded
// ahead shows its new pixels.
TEST_F(TicketScreen, DamagedAndChangedPicturesShowAndReportTheSameWithDecodeAheadOnAndOff) {
  const QString folder = Layout().ProgramFolder + Layout().LayoutFolder;
  const auto remove = [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); };
  // Halves the file in place.
  const auto truncate = [](const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() / 2));
  };
  // Replaces the file with 4000 bytes that are no picture at all.
  const auto garbage = [](const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4000, 'x'));
  };
  // Another colour in place, same size and kind of file; its time set
  // clearly later, as a copy made a moment after would be.
  const auto recolour = [](const QString& path) {
    // The recoloured file keeps its size and kind. Its modification time is set two seconds after
    // the old one, so it differs from the time seen when it was decoded ahead.
    const QDateTime was = QFileInfo(path).lastModified();
    // Q43 is 678 × 509 and the bottom panel 1024 × 96. Every other recoloured picture here is 1011
    // × 307.
    QImage img =
        QImage(path.endsWith(QLatin1String("Q43.BPF")) ? QSize(678, 509) : QSize(1011, 307), QImage::Format_ARGB32);
    if (path.endsWith(QLatin1String("BottomGreen.BPF"))) img = QImage(QSize(1024, 96), QImage::Format_ARGB32);
    img.fill(QColor(123, 45, 67));
    ASSERT_TRUE(SaveImageAsPictureFile(img, path, PictureKind::Png));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The modification time is set through an open file, after the new picture is written.
    ASSERT_TRUE(f.setFileTime(was.addSecs(2), QFileDevice::FileModificationTime));
  };
  struct Case {
    const char* what;
    const char* file;
    std::function<void(const QString&)> damage;
    bool afterDecode;                  // after question 1 is up and question 2's pictures decoded ahead
    std::vector<std::string> mustSee;  // "question: report", at least these
  };
  const std::string kRead = "Ошибка чтения файла: ";
  // The reports' question numbers follow the play below. Q43 belongs to question 2, GV and QG to
  // the graphic question 3. The wrong-answer tip and cross first appear at question 3, the one
  // answered wrong. BottomGreen shows at question 2's right answer.
  const std::vector<Case> cases = {
      {"missing before the ticket", "Q43.BPF", remove, false, {"2: " + kRead + "Q43.BPF"}},
      {"cut short before the ticket", "GV.BPF", truncate, false, {"3: " + kRead + "GV.BPF"}},
      {"not a picture before the ticket", "QG.BPF", garbage, false, {"3: " + kRead + "QG.BPF"}},
      {"removed after its decode", "Q43.BPF", remove, true, {"2: " + kRead + "Q43.BPF"}},
      {"cut short after its decode", "Q43.BPF", truncate, true, {"2: " + kRead + "Q43.BPF"}},
      {"recoloured after its decode", "Q43.BPF", recolour, true, {}},
      {"feedback cut short after its decode", "MSGNOCORR.BPF", truncate, true, {"3: " + kRead + "MSGNOCORR.BPF"}},
      {"feedback mark removed after its decode", "VarNoRight.BPF", remove, true, {"3: " + kRead + "VarNoRight.BPF"}},
      {"feedback recoloured after its decode", "BottomGreen.BPF", recolour, true, {}},
  };
  struct Run {
    std::vector<std::string> reports;
    std::vector<std::string> shown;
  };
  // What the learner sees of an image.
  const auto fingerprint = [](const TImage* img) {
    if (img->isHidden()) return std::string("hidden");
    if (img->Picture().IsEmpty()) return std::string("empty");
    const QColor c = ColourOf(img);
    return std::to_string(img->Picture().Width()) + "x" + std::to_string(img->Picture().Height()) + " " +
           c.name().toStdString();
  };
  // Each case keeps the original bytes, plays the same steps with decode-ahead off and then on,
  // and restores the file after each run.
  for (const Case& c : cases) {
    const QString path = folder + QLatin1String(c.file);
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    Run runs[2];
    for (const bool on : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (on ? ", decode-ahead on" : ", decode-ahead off"));
      Run& run = runs[on ? 1 : 0];
      ticket->QuestionPicturesAhead().SetEnabled(on);
      main.FPC()->ActivatePage(menu);
      main.reports.clear();
      // Damage before the ticket is done before Start, so both runs read the damaged file from the
      // first.
      if (!c.afterDecode) c.damage(path);
      Start();
      if (c.afterDecode) {
        // Waiting until the cache is idle makes sure question 2's pictures were decoded ahead
        // before the damage. The cache then holds the old content.
        ticket->QuestionPicturesAhead().WaitIdle();
        c.damage(path);
      }
      // Question 1 skipped, 2 answered right, 3 (graphic) answered wrong.
      const auto seen = [&] {
        const int q = State().CurrentQuestion;
        for (const auto& r : main.reports) run.reports.push_back(std::to_string(q) + ": " + r.message.toStdString());
        main.reports.clear();
        std::string shown = std::to_string(q);
        for (const TImage* img :
             {static_cast<TImage*>(ticket->ImgQ), static_cast<TImage*>(ticket->ImgQ_43),
              static_cast<TImage*>(ticket->ImgGraphVar), static_cast<TImage*>(ticket->Img_PanelBottom_Res),
              static_cast<TImage*>(ticket->Img_Tip), static_cast<TImage*>(ticket->Img_SensVar[0]),
              static_cast<TImage*>(ticket->Img_SensVar[2])})
          shown.append(1, ' ').append(fingerprint(img));
        run.shown.push_back(shown);
      };
      seen();
      // 0 skips question 1. Position 1 answers question 2 right and question 3 wrong, since their
      // right answers are 1 and 3. Each applied answer and each following Enter is snapshotted,
      // giving six snapshots per run.
      for (const int answer : {0, 1, 1}) {
        if (answer != 0) {
          Press(Digit(answer));
          Press(vk::Enter);
          seen();
        }
        Press(vk::Enter);
        seen();
      }
      // The original bytes are written back after every run, so the second run starts from the
      // same file as the first.
      QFile back(path);
      ASSERT_TRUE(back.open(QIODevice::WriteOnly | QIODevice::Truncate));
      back.write(bytes);
    }
    // Both runs must give the same reports at the same questions and the same fingerprints.
    EXPECT_EQ(runs[1].reports, runs[0].reports) << c.what;
    EXPECT_EQ(runs[1].shown, runs[0].shown) << c.what;
    for (const std::string& report : c.mustSee)
      EXPECT_NE(std::find(runs[1].reports.begin(), runs[1].reports.end(), report), runs[1].reports.end())
          << c.what << ": no " << report;
    // Recoloured files must show their new pixels without any report.
    if (c.mustSee.empty()) {
      EXPECT_TRUE(runs[1].reports.empty()) << c.what << ": " << runs[1].reports.front();
    }
  }
  // Across the cases the cache must have thrown away at least one entry whose file changed after
  // its decode.
  EXPECT_GT(ticket->QuestionPicturesAhead().Tallied().stale, 0) << "the changed files were noticed";
  ticket->QuestionPicturesAhead().SetEnabled(true);
}

// ---- The rule after a wrong answer ----

class TicketRuleNote : public TicketScreen {
 protected:
  // The ticket played from a bank whose first two questions have their
  // rule; the usual bank is back on disk before the first check. Without
  // the rule columns, the bank is as one written before they existed.
  void StartWith(bool withRuleColumns) {
    // The rule goes on the first two questions only; question 3 keeps none.
    auto qs = Questions();
    qs[0].Clause = QStringLiteral("ПДД РФ, п. 24.8");
    qs[0].Explain = QStringLiteral("Потому что так велят правила для велосипедистов.");
    qs[1].Clause = QStringLiteral("ПДД РФ, п. 24.3");
    qs[1].Explain = QStringLiteral("Второе объяснение.");
    // The 4:3 question's subject fills its left part; its note goes right.
    qs[1].NotePlace = QStringLiteral("right");
    // The subject's rectangle, which the note must not cover.
    qs[1].Subject = QStringLiteral("0 0 300 398");
    const QString path = Layout().ProgramFolder + QStringLiteral("Tickets.dbs");
    const QString saved = path + QStringLiteral(".saved");
    // The usual bank is moved aside and put back right after Start has read this one.
    ASSERT_TRUE(QFile::rename(path, saved));
    QString error;
    ASSERT_TRUE(questionbank::WriteBank(path, BRIMVALE_BANK_PASSWORD, qs, &error)) << error.toStdString();
    // Without the rule columns, the table is remade from the old columns alone.
    if (!withRuleColumns) {
      sqlite_cipher::Db db;
      ASSERT_TRUE(db.OpenForWriting(path, BRIMVALE_BANK_PASSWORD));
      // Made again without them: the bank's engine cannot drop a column.
      for (const char* sql :
           {"CREATE TABLE Old AS SELECT QText, Aspect_43, Graph, VarGraph, RightAnswer, VarText_1, VarText_2, "
            "VarText_3, VarText_4, VarText_5, AutoRotation FROM Tab_Tickets",
            "DROP TABLE Tab_Tickets", "ALTER TABLE Old RENAME TO Tab_Tickets"})
        ASSERT_TRUE(db.Exec(sql)) << sql << ": " << db.LastError().toStdString();
    }
    main.FPC()->ActivatePage(menu);
    Start();
    QFile::remove(path);
    QFile::rename(saved, path);
    // The bank that stays open decides whether the Explain field exists.
    ASSERT_EQ(DataModule_DB().HasField("Explain"), withRuleColumns);
  }
  // Where every control of the screen stands and whether it shows, but for
  // the note itself.
  std::vector<std::pair<QRect, bool>> Places() const {
    std::vector<std::pair<QRect, bool>> out;
    for (const QWidget* w : ticket->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w != ticket->RuleNote) out.emplace_back(w->geometry(), w->isVisible());
    return out;
  }
};

TEST_F(TicketRuleNote, AWrongAnswerShowsTheRuleOverThePictureUntilContinue) {
  StartWith(true);
  const TRuleNote* note = ticket->RuleNote;
  EXPECT_FALSE(note->isVisible());
  // Question 1 (wide): the first variant is wrong.
  Press(Digit(1));
  Press(vk::Enter);
  ASSERT_TRUE(State().AnswerShown);
  ASSERT_EQ(State().Result.WrongCount, 1);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->Clause(), QStringLiteral("ПДД РФ, п. 24.8"));
  EXPECT_EQ(note->Explain(), QStringLiteral("Потому что так велят правила для велосипедистов."));
  // Over the lower part of the wide picture, inside it, in the layout's font.
  const QRect picture = ticket->ImgQ->geometry();
  // The note lies inside the wide picture and starts below its middle.
  EXPECT_TRUE(picture.contains(note->geometry())) << note->geometry().y() << " " << note->height();
  EXPECT_GT(note->y(), picture.center().y()) << "the picture's upper half stays in view";
  EXPECT_EQ(note->FontPixels(), -Layout().TicketFontHeight);
  // Continue takes it away with the answer.
  Press(vk::Enter);
  EXPECT_EQ(State().CurrentQuestion, 2);
  EXPECT_FALSE(note->isVisible());
  // Question 2 (4:3): a right answer shows nothing new.
  Press(Digit(1));
  Press(vk::Enter);
  ASSERT_TRUE(State().AnswerShown);
  ASSERT_EQ(State().Result.RightCount, 1);
  EXPECT_FALSE(note->isVisible());
}

TEST_F(TicketRuleNote, OnAFourThreeQuestionItLiesOverTheFourThreePicture) {
  StartWith(true);
  // Question 1 is skipped to reach the 4:3 question.
  Press(vk::Enter);  // skip question 1
  ASSERT_EQ(State().CurrentQuestion, 2);
  // 2 is wrong on question 2, whose right answer is 1.
  Press(Digit(2));
  Press(vk::Enter);
  ASSERT_EQ(State().Result.WrongCount, 1);
  EXPECT_TRUE(ticket->RuleNote->isVisible());
  EXPECT_EQ(ticket->RuleNote->Explain(), QStringLiteral("Второе объяснение."));
  const QRect picture = ticket->ImgQ_43->geometry();
  EXPECT_TRUE(picture.contains(ticket->RuleNote->geometry()));
  // Right of the subject, from the picture's top; the answers in words.
  EXPECT_GE(ticket->RuleNote->x(), picture.x() + picture.width() * 300 / 530);
  EXPECT_LT(ticket->RuleNote->y(), picture.center().y());
  EXPECT_EQ(ticket->RuleNote->YourAnswer(), QStringLiteral("Ваш ответ: 2"));
  EXPECT_EQ(ticket->RuleNote->RightAnswer(), QStringLiteral("Правильный ответ: 1"));
  // A tick beside the right variant, a cross beside the chosen one, none
  // beside the third; gone with Continue.
  EXPECT_TRUE(ticket->Mark_Var[0]->isVisible());
  EXPECT_TRUE(ticket->Mark_Var[0]->IsRight());
  EXPECT_TRUE(ticket->Mark_Var[1]->isVisible());
  EXPECT_FALSE(ticket->Mark_Var[1]->IsRight());
  EXPECT_FALSE(ticket->Mark_Var[2]->isVisible());
  // The cross beside the long wrapped variant still ends within the screen.
  EXPECT_LE(ticket->Mark_Var[1]->geometry().right(), Layout().MonitorWidth);
  Press(vk::Enter);
  for (const TAnswerMark* m : ticket->Mark_Var) EXPECT_FALSE(m->isVisible());
}

// The same wrong answer from a bank with the rule and from one without its
// columns: every other control stands and shows alike, and without the
// columns no note appears.
TEST_F(TicketRuleNote, NothingElseMovesAndABankWithoutTheColumnsShowsNothingNew) {
  std::vector<std::vector<std::pair<QRect, bool>>> places;
  for (bool withRule : {true, false}) {
    // Each pass starts a new ticket from its own bank and answers question 1 wrong.
    StartWith(withRule);
    Press(Digit(1));
    Press(vk::Enter);
    ASSERT_EQ(State().Result.WrongCount, 1);
    EXPECT_EQ(ticket->RuleNote->isVisible(), withRule);
    places.push_back(Places());
    Press(vk::Enter);
    EXPECT_FALSE(ticket->RuleNote->isVisible());
  }
  // With and without the rule, every other control stands and shows alike.
  EXPECT_EQ(places[0], places[1]);
}

}  // namespace

// ---- The ended ticket, handed over to be kept ----

TEST_F(TicketRuleNote, EveryEndedTicketIsHandedOverOnceWithHowItEnded) {
  StartWith(true);
  std::vector<results::TicketRecord> kept;
  // Each record handed over is kept in order. The guard unwires the hook however the test leaves.
  App().TicketEnded = [&kept](const results::TicketRecord& r) { kept.push_back(r); };
  const auto unwire = qScopeGuard([] { App().TicketEnded = nullptr; });
  struct Case {
    const char* name;
    results::How how;
    std::function<void()> play;
    int timeUsed;
  } cases[] = {
      {"all ten answered", results::How::Finished,
       [this] {
         // Positions 2, 1, 2, … for questions 1–9, then five seconds before the tenth answer, so
         // TimeUsed is 5.
         for (int n = 1; n <= 9; ++n) AnswerWith(1 + n % 2);
         Tick(5);
         AnswerWith(1);
       },
       5},
      {"the time ran out", results::How::Time,
       [this] {
         // One answer, then the whole time limit runs out.
         AnswerWith(2);
         Tick(kTicketTimeLimit);
       },
       kTicketTimeLimit},
      {"Escape to the menu", results::How::Left,
       [this] {
         // Seven seconds and one answer before Escape. The other nine stay unanswered.
         Tick(7);
         AnswerWith(1);
         Press(vk::Escape);
       },
       7},
      // The program's end closes the window with the ticket on it.
      {"cut by the program's end", results::How::Quit,
       [this] {
         // Question 2 is only selected, not applied, when the window closes, so it counts as
         // unanswered.
         Tick(3);
         AnswerWith(2);
         Press(Digit(1));
         main.Window()->close();
       },
       3},
  };
  for (const Case& c : cases) {
    // The first case uses the ticket started above. Each later one starts its own.
    if (&c != &cases[0]) StartWith(true);
    ASSERT_EQ(ActivePage(), ticket);
    c.play();
    // Exactly one record per ended ticket: after case i, i + 1 records.
    ASSERT_EQ(kept.size(), static_cast<size_t>(&c - cases + 1)) << c.name;
    const results::TicketRecord& r = kept.back();
    EXPECT_EQ(r.how, c.how) << c.name;
    EXPECT_EQ(r.timeUsed, c.timeUsed) << c.name;
    EXPECT_TRUE(r.started.isValid());
    EXPECT_LE(r.started, r.ended);
    // The ticket's state still holds the ended ticket. Each question's verdict and choice in the
    // record must match it, and the right answer only where one was given.
    for (int n = 1; n <= kQuestionCount; ++n) {
      const AnswerEntry& a = State().Result.Answer(n);
      const results::QuestionOutcome& q = r.questions[n - 1];
      const results::Verdict verdict = !a.Answered ? results::Verdict::Unanswered
                                       : a.Correct ? results::Verdict::Right
                                                   : results::Verdict::Wrong;
      EXPECT_EQ(q.verdict, verdict) << c.name << " question " << n;
      EXPECT_EQ(q.chosen, a.Answered ? a.Chosen : 0) << c.name << " question " << n;
      if (a.Answered) {
        EXPECT_EQ(q.right, a.Right) << c.name << " question " << n;
      }
    }
    // Each question's clause is copied from the bank. Question 3 has none.
    EXPECT_EQ(r.questions[0].clause, QStringLiteral("ПДД РФ, п. 24.8"));
    EXPECT_EQ(r.questions[1].clause, QStringLiteral("ПДД РФ, п. 24.3"));
    EXPECT_EQ(r.questions[2].clause, QString());
  }
  EXPECT_EQ(kept[0].Count(results::Verdict::Unanswered), 0);
  EXPECT_EQ(kept[2].Count(results::Verdict::Unanswered), 9);
  // Nothing more is handed over for an ended ticket: not when its page
  // goes, nor when the next one starts.
  main.Window()->show();
  StartWith(true);
  EXPECT_EQ(kept.size(), 4u);
}

// ---- Reading aloud ----

class TicketReadAloud : public TicketRuleNote {
 protected:
  // Reading aloud and the speech log are set before the base SetUp, so the first question read at
  // Start is heard. The win and lose hooks then log signals in place of the counters.
  void SetUp() override {
    CurrentSoundSettings().Read_Aloud = true;
    platform.speech.log = &log;
    TicketRuleNote::SetUp();
    ticket->Hooks.PlayWin = [this] { log << QStringLiteral("signal:win"); };
    ticket->Hooks.PlayLose = [this] { log << QStringLiteral("signal:lose"); };
  }
  void TearDown() override { CurrentSoundSettings().Read_Aloud = false; }
  // value() gives an empty string when nothing has been said yet.
  QString LastSaid() const { return platform.speech.Said().value(platform.speech.Said().size() - 1); }
  // A new ticket, with nothing yet heard of it.
  void Restart() {
    // A new ticket started through the menu. Clearing the log afterwards drops the new first
    // question's reading.
    main.FPC()->ActivatePage(menu);
    Start();
    log.clear();
  }
  QStringList log;
};

TEST_F(TicketReadAloud, EachQuestionIsReadAsShownWithItsVariantsInTheTicketsOrder) {
  StartWith(true);
  // The log is reset to the start's reading alone. Any "stop" found later comes from the question
  // changes.
  log = QStringList{QStringLiteral("say:") + LastSaid()};
  EXPECT_TRUE(Shown(ticket->View().Speaker));
  // The question, then each variant as "Вариант n." with its text. A text already ending in a full
  // stop is not given a second one.
  EXPECT_EQ(LastSaid(), QStringLiteral("Вопрос 1. Вариант 1. Уступить дорогу. Вариант 2. 50 метров. "
                                       "Вариант 3. Ехать дальше."));
  // The shuffled question: its spoken text, its variants in the order shown.
  Click(ticket->Img_QButton[3]);
  ASSERT_EQ(State().CurrentQuestion, 4);
  const char* names[] = {"Альфа", "Бета", "Гамма", "Дельта", "Эпсилон"};
  QString expected = QStringLiteral("Вопро\u0301с четы\u0301ре.");
  for (int i = 1; i <= 5; ++i)
    expected += QStringLiteral(" Вариант %1. %2.").arg(i).arg(QString::fromUtf8(names[State().Plan(4).OrderAt(i) - 1]));
  EXPECT_EQ(LastSaid(), expected);
  // Picture variants by their description; one without says its number.
  Click(ticket->Img_QButton[2]);
  // Graphic variants are read by their spoken description. Those without one are read by number
  // only.
  EXPECT_EQ(LastSaid(), QStringLiteral("Вопрос 3. Вариант 1. знак пять. Вариант 2. Вариант 3. Вариант 4. Вариант 5."));
  EXPECT_FALSE(log.contains(QStringLiteral("stop"))) << "a new question cuts the old one off by itself";
}

TEST_F(TicketReadAloud, TheVerdictIsReadAndAfterAWrongAnswerTheRule) {
  StartWith(true);
  Press(Digit(1));
  Press(vk::Enter);
  ASSERT_EQ(State().Result.WrongCount, 1);
  // A wrong verdict reads both answers, then the rule: the clause spelled out in words, then its
  // explanation.
  EXPECT_EQ(LastSaid(), QStringLiteral("Неправильно. Ваш ответ: 1. Правильный ответ: 2. "
                                       "Правила дорожного движения, пункт 24.8. "
                                       "Потому что так велят правила для велосипедистов."));
  Press(vk::Enter);
  EXPECT_TRUE(LastSaid().startsWith(QStringLiteral("Вопрос 2. Вариант 1.")));
  Press(Digit(1));
  Press(vk::Enter);
  ASSERT_EQ(State().Result.RightCount, 1);
  // A right verdict reads only "Правильно.".
  EXPECT_EQ(LastSaid(), QStringLiteral("Правильно."));
}

TEST_F(TicketReadAloud, TheRepeatKeyAndTheSpeakerReadTheQuestionAgain) {
  // The question read at SetUp's Start is the one to repeat.
  const QString first = LastSaid();
  ASSERT_TRUE(first.startsWith(QStringLiteral("Вопрос 1.")));
  log.clear();
  // F5 and the speaker button each read the same text again.
  Press(vk::F5);
  Click(ticket->View().Speaker);
  EXPECT_EQ(platform.speech.Said(), QStringList({first, first}));
  // Also once judged; nothing else on the screen changes for it.
  Press(Digit(1));
  Press(vk::Enter);
  log.clear();
  // With the verdict on screen, F5 still repeats the question, and the screen stays as it was.
  Press(vk::F5);
  EXPECT_EQ(platform.speech.Said(), QStringList({first}));
  EXPECT_TRUE(State().AnswerShown);
  EXPECT_EQ(State().CurrentQuestion, 1);
}

TEST_F(TicketReadAloud, ReadingStopsWhenTheTicketEndsBeforeItsSignal) {
  struct Case {
    const char* how;
    std::function<void()> end;
    QStringList tail;  // the log's end
  };
  // Escape ends with one "stop". An ending with a signal stops reading before the signal and again
  // after it.
  const Case cases[] = {
      {"Escape to the menu", [this] { Press(vk::Escape); }, {QStringLiteral("stop")}},
      {"the tenth answer",
       [this] {
         for (int n = 1; n <= kQuestionCount; ++n) AnswerWith(1);
       },
       {QStringLiteral("stop"), QStringLiteral("signal:win"), QStringLiteral("stop")}},
      {"time out",
       [this] { Tick(kTicketTimeLimit); },
       {QStringLiteral("stop"), QStringLiteral("signal:lose"), QStringLiteral("stop")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Restart();
    c.end();
    EXPECT_NE(ActivePage(), ticket);
    ASSERT_GE(log.size(), c.tail.size());
    // Only the log's last entries are compared, the ones the ending produced.
    EXPECT_EQ(log.mid(log.size() - c.tail.size()), c.tail) << log.join(u'|').toStdString();
  }
}

TEST_F(TicketReadAloud, WithoutTheChoiceOrAServiceNothingIsReadAndNoSpeakerShows) {
  struct Case {
    const char* what;
    bool chosen, available;
  };
  for (const Case& c : {Case{"not chosen", false, true}, Case{"no service", true, false}}) {
    SCOPED_TRACE(c.what);
    CurrentSoundSettings().Read_Aloud = c.chosen;
    platform.speech.available = c.available;
    // The setting and the service are changed before the ticket starts, so the new ticket sees
    // them.
    Restart();
    // Every action that would read or stop is tried. The log stays empty and the speaker stays
    // hidden.
    Press(vk::F5);
    Click(ticket->View().Speaker);
    AnswerWith(1);
    Press(vk::Escape);
    EXPECT_TRUE(log.isEmpty()) << log.join(u'|').toStdString();
    EXPECT_FALSE(Shown(ticket->View().Speaker));
  }
}

TEST_F(TicketReadAloud, ATextAskedForDuringASignalIsReadWhenItEnds) {
  log.clear();
  // While a signal plays, a requested text is held.
  SignalPlaying = true;
  readaloud::Say(QStringLiteral("после сигнала"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.isEmpty());
  SignalPlaying = false;
  // Clearing the flag lets the held text be read. qWaitFor keeps processing events until it
  // appears, for up to 5 seconds.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !log.isEmpty(); }, 5000));
  EXPECT_EQ(log, QStringList({QStringLiteral("say:после сигнала")}));
  // Stopped meanwhile: never read.
  log.clear();
  SignalPlaying = true;
  readaloud::Say(QStringLiteral("отменено"));
  // Stop drops the held text. The 200 ms wait gives it time to show up if it was not dropped.
  readaloud::Stop();
  SignalPlaying = false;
  QTest::qWait(200);
  EXPECT_EQ(log, QStringList({QStringLiteral("stop")}));
}
