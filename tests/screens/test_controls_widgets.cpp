// The plain controls: image sizing, stretching and transparency; the
// pointer's crossings during a held press; the strip button's cells and
// action; label fonts and auto size; the frame shape's outline.
#include <gtest/gtest.h>
#include <QEnterEvent>
#include <QFontInfo>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "assets/pngcells.h"
#include "controls/image.h"
#include "controls/imagemouse.h"
#include "controls/label.h"
#include "controls/shape.h"
#include "controls/stripcell.h"
#include "shell/fpagecontrol.h"

namespace {

// A page with a plain red background to see through controls.
struct Page {
  // The red fill is drawn automatically, so any pixel a control leaves untouched reads (255, 0, 0)
  // in a shot.
  Page() {
    w.resize(300, 200);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::red);
    w.setPalette(pal);
    w.setAutoFillBackground(true);
  }
  // Grabbing renders the page and its children off screen; converting to RGB32 makes every pixel
  // opaque, so it compares equal to a qRgb value.
  QImage Shot() { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QWidget w;
};

QImage Checker(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  // Neighbouring pixels always differ: where (x + y) is odd the pixel is blue, where it is even it
  // is green.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, ((x + y) & 1) ? qRgb(0, 0, 255) : qRgb(0, 255, 0));
  return img;
}

TEST(Image, AutoSizeFollowsThePictureAndAnEmptyOneKeepsTheSize) {
  Page page;
  TImage img(&page.w);
  img.setGeometry(10, 10, 5, 5);
  img.Picture().SetPng(Checker(40, 20), 2);
  // Auto size is off at first, so setting a picture leaves the 5 x 5 geometry alone.
  EXPECT_EQ(img.size(), QSize(5, 5));  // not sized to its picture
  img.SetAutoSize(true);
  // Switching auto size on resizes the image at once to the 40 x 20 picture it already holds.
  EXPECT_EQ(img.size(), QSize(40, 20));
  TPicture other;
  other.SetBitmap(Checker(7, 9));
  img.SetPicture(&other);
  EXPECT_EQ(img.size(), QSize(7, 9));
  // A null picture empties the image but leaves the last size, 7 x 9, in place.
  img.SetPicture(nullptr);
  EXPECT_TRUE(img.Picture().IsEmpty());
  EXPECT_EQ(img.size(), QSize(7, 9));
}

TEST(Image, TagIsTheObjectProperty) {
  TImage img;
  // All four routes read and write the same "Tag" object property, so a value set one way is read
  // back the other.
  img.SetTag(254);
  EXPECT_EQ(TFPageControl::Tag(&img), 254);
  TFPageControl::SetTag(&img, 3);
  EXPECT_EQ(img.Tag(), 3);
  TLabel l;
  l.setProperty("Tag", 5);
  EXPECT_EQ(l.Tag(), 5);
  TShape s;
  s.SetTag(1);
  EXPECT_EQ(s.property("Tag").toInt(), 1);
}

TEST(Image, DrawsAtTheTopLeftOrStretched) {
  Page page;
  TImage img(&page.w);
  img.setGeometry(0, 0, 100, 100);
  QImage two(2, 1, QImage::Format_RGB32);
  two.setPixel(0, 0, qRgb(0, 0, 255));
  two.setPixel(1, 0, qRgb(0, 255, 0));
  img.Picture().SetPng(two, 2);
  QImage shot = page.Shot();
  // Unstretched, the 2 x 1 picture sits at the top-left: (1, 0) is its green pixel and (50, 50) is
  // bare page.
  EXPECT_EQ(shot.pixel(1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(shot.pixel(50, 50), qRgb(255, 0, 0));  // the page shows through
  img.SetStretch(true);
  shot = page.Shot();
  // Stretched to 100 x 100, the left half is the blue pixel and the right half is the green one.
  EXPECT_EQ(shot.pixel(10, 90), qRgb(0, 0, 255));
  EXPECT_EQ(shot.pixel(90, 10), qRgb(0, 255, 0));
}

TEST(Image, TransparentBitmapHidesItsKeyColourAndPngAlphaAlwaysCounts) {
  Page page;
  TImage img(&page.w);
  img.SetAutoSize(true);
  QImage bmp(4, 4, QImage::Format_RGB32);
  bmp.fill(qRgb(0, 0, 255));
  bmp.setPixel(0, 3, qRgb(255, 255, 255));  // bottom-left: the key
  bmp.setPixel(2, 1, qRgb(255, 255, 255));
  img.Picture().SetBitmap(bmp);
  // Opaque by default, the white key pixel at (2, 1) is drawn as white.
  EXPECT_EQ(page.Shot().pixel(2, 1), qRgb(255, 255, 255));
  img.SetTransparent(true);
  // Transparent, every pixel in the key colour (the bottom-left white) shows the page, while the
  // blue ones stay.
  EXPECT_EQ(page.Shot().pixel(2, 1), qRgb(255, 0, 0));
  EXPECT_EQ(page.Shot().pixel(1, 1), qRgb(0, 0, 255));
  QImage png(4, 4, QImage::Format_ARGB32);
  png.fill(qRgba(0, 255, 0, 0));
  img.SetTransparent(false);
  // With transparency off, the PNG's zero alpha still lets the red page through.
  img.Picture().SetPng(png, 6);
  EXPECT_EQ(page.Shot().pixel(1, 1), qRgb(255, 0, 0));
}

TEST(Image, APictureWithAnAlphaChannelIsDrawnAsItsPixelsSay) {
  Page page;
  TImage img(&page.w);
  img.SetAutoSize(true);
  QImage opaque(3, 2, QImage::Format_ARGB32);
  opaque.fill(qRgba(10, 200, 30, 255));
  img.Picture().SetPng(opaque, 6);
  EXPECT_EQ(page.Shot().pixel(2, 1), qRgb(10, 200, 30));
  EXPECT_EQ(page.Shot().pixel(3, 1), qRgb(255, 0, 0));

  // Changed after a paint: half transparent blue over the red page.
  QImage half(3, 2, QImage::Format_ARGB32);
  // Alpha 128 blue over red gives about 127 red and 128 blue; the tolerance of 2 allows for
  // rounding in the blend.
  half.fill(qRgba(0, 0, 255, 128));
  img.Picture().SetPng(half, 6);
  const QRgb blended = page.Shot().pixel(2, 1);
  EXPECT_NEAR(qRed(blended), 127, 2);
  EXPECT_EQ(qGreen(blended), 0);
  EXPECT_NEAR(qBlue(blended), 128, 2);

  img.SetAutoSize(false);
  img.resize(30, 20);
  img.SetStretch(true);
  img.Picture().SetPng(opaque, 6);
  // Stretched to 30 x 20, the point (25, 15) falls inside the picture, so swapping the picture
  // back must repaint the whole stretched area.
  EXPECT_EQ(page.Shot().pixel(25, 15), qRgb(10, 200, 30));
}

// A picture drawn for a dense monitor (twice the pixels) takes its logical
// size, whichever way it is drawn: opaque (its own pixels), with alpha (a
// pixmap) or keyed (a bitmap).
TEST(Image, ADensePictureIsDrawnAtItsLogicalSize) {
  struct Case {
    const char* name;
    QImage::Format format;
    bool transparentBitmap;
  };
  // Each case draws the same dense picture a different way; a fresh page per case keeps one case
  // from drawing over the next.
  for (const Case& c : {Case{"opaque", QImage::Format_ARGB32, false}, Case{"plain", QImage::Format_RGB32, false},
                        Case{"keyed bitmap", QImage::Format_RGB32, true}}) {
    Page page;
    TImage img(&page.w);
    img.SetAutoSize(true);
    img.SetTransparent(c.transparentBitmap);
    // 4x2 logical pixels: the left half green, the right half blue.
    QImage dense(8, 4, c.format);
    dense.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) dense.setPixel(x, y, qRgb(10, 200, 30));
    // Only the keyed bitmap hides this pixel, and no check looks at it.
    dense.setPixel(0, 3, qRgb(255, 255, 255));  // a bitmap's key colour
    if (c.transparentBitmap)
      img.Picture().SetBitmap(dense);
    else
      img.Picture().SetPng(dense, c.format == QImage::Format_ARGB32 ? 6 : 2);
    // A ratio of 2 halves the 8 x 4 pixels to 4 x 2 logical pixels, which auto size takes as the
    // control's size.
    img.Picture().SetRatio(2.0);
    EXPECT_EQ(img.size(), QSize(4, 2)) << c.name;
    const QImage shot = page.Shot();
    EXPECT_EQ(shot.pixel(1, 1), qRgb(10, 200, 30)) << c.name;
    // Logical x = 3 is dense x = 6, which is blue; drawn one pixel per pixel it would be the green
    // dense x = 3.
    EXPECT_EQ(shot.pixel(3, 1), qRgb(0, 0, 255)) << c.name << ": drawn at its pixel size";
    // x = 5 is past the 4 logical columns, so the page shows; unscaled, the 8-wide picture would
    // cover it.
    EXPECT_EQ(shot.pixel(5, 1), qRgb(255, 0, 0)) << c.name << ": drawn beyond its logical size";
  }
}

// ---- Enter and leave while a button is held ----
// The events are sent as Qt delivers them on X11: no enter or leave while a
// button is held, then the withheld leave right after a release outside.

void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
  // button is the one that changed and buttons is the set held after the change, so a release
  // passes NoButton as held; the global position is derived from the local one so the two agree.
  QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}
void QtEnter(QWidget* w) {
  // The pointer enters at (1, 1) of the control.
  QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(w->mapToGlobal(QPoint(1, 1))));
  QCoreApplication::sendEvent(w, &e);
}
void QtLeave(QWidget* w) {
  QEvent e(QEvent::Leave);
  QCoreApplication::sendEvent(w, &e);
}

// What the screens hear from a control, in order.
struct Heard {
  // Each signal appends one word, so a test compares the whole order. ctx is declared after log
  // and so is destroyed first, which drops the connections before the log goes away.
  explicit Heard(TImage* img) {
    QObject::connect(img, &TImage::MouseEnter, &ctx, [this](TImage*) { log.push_back("enter"); });
    QObject::connect(img, &TImage::MouseLeave, &ctx, [this](TImage*) { log.push_back("leave"); });
    QObject::connect(img, &TImage::MouseDown, &ctx,
                     [this](TImage*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { log.push_back("down"); });
    QObject::connect(img, &TImage::MouseUp, &ctx,
                     [this](TImage*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { log.push_back("up"); });
    QObject::connect(img, &TImage::Click, &ctx, [this](TImage*) { log.push_back("click"); });
  }
  std::vector<std::string> log;
  QObject ctx;
};

struct HeldPressCase {
  const char* name;
  Qt::MouseButton button;
  std::vector<QPoint> moves;  // while held; the control is 40 x 30
  QPoint release;
  std::vector<std::string> heard;
};

TEST(Image, EachCrossingOfAHeldPressIsReportedOnceAndInOrder) {
  // in lies within the 40 x 30 control; out, (-20, 50), lies outside it on both axes.
  const QPoint in(10, 10), out(-20, 50);
  // In the fourth case (39, 29) is the last pixel inside and (40, 5) is the first column outside,
  // so only the move to out is a crossing. A release inside adds a click before the up.
  const std::vector<HeldPressCase> cases = {
      {"out, back, out, released out", Qt::LeftButton, {out, in, out}, out, {"down", "leave", "enter", "leave", "up"}},
      {"released out with no move seen", Qt::LeftButton, {}, out, {"down", "leave", "up"}},
      {"out and back, released in", Qt::LeftButton, {out, in}, in, {"down", "leave", "enter", "click", "up"}},
      {"moves that stay inside or outside",
       Qt::LeftButton,
       {QPoint(39, 29), out, QPoint(40, 5)},
       out,
       {"down", "leave", "up"}},
      {"right button, out and released", Qt::RightButton, {out}, out, {"down", "leave", "up"}},
  };
  for (const HeldPressCase& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    TImageMouse img(&page.w);
    img.setGeometry(50, 50, 40, 30);
    Heard heard(&img);
    // The pointer is put over the control before the press, and the log is cleared so only the
    // press sequence is compared.
    QtEnter(&img);
    heard.log.clear();

    Send(&img, QEvent::MouseButtonPress, in, c.button, c.button);
    // Moves carry no changing button but the held one, as Qt sends them during a drag.
    for (QPoint p : c.moves) Send(&img, QEvent::MouseMove, p, Qt::NoButton, c.button);
    Send(&img, QEvent::MouseButtonRelease, c.release, c.button, Qt::NoButton);
    // Whatever Qt held back arrives now and repeats what was reported.
    const bool releasedInside = img.rect().contains(c.release);
    if (releasedInside)
      QtEnter(&img);
    else
      QtLeave(&img);
    EXPECT_EQ(heard.log, c.heard);

    // The next real crossing is reported again.
    heard.log.clear();
    if (releasedInside)
      QtLeave(&img);
    else
      QtEnter(&img);
    // After the withheld event, the next crossing the other way is heard exactly once.
    EXPECT_EQ(heard.log, std::vector<std::string>{releasedInside ? "leave" : "enter"});
  }
}

TEST(Image, ADisabledImageButtonReportsNoCrossingAndResumesInStep) {
  Page page;
  TImageMouse img(&page.w);
  img.setGeometry(50, 50, 40, 30);
  Heard heard(&img);
  img.setEnabled(false);
  QtEnter(&img);
  Send(&img, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  Send(&img, QEvent::MouseMove, {-20, 50}, Qt::NoButton, Qt::LeftButton);
  Send(&img, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::LeftButton);
  Send(&img, QEvent::MouseMove, {-20, 50}, Qt::NoButton, Qt::LeftButton);
  Send(&img, QEvent::MouseButtonRelease, {-20, 50}, Qt::LeftButton, Qt::NoButton);
  QtLeave(&img);
  // Disabled throughout, the control reports not even the press.
  EXPECT_TRUE(heard.log.empty());

  // Pressed while enabled and disabled while held (as the screens do to a
  // button whose action has started): the drag off it stays unreported, and
  // enabled again it reports the pointer's next arrival.
  img.setEnabled(true);
  QtEnter(&img);
  Send(&img, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  // The control is disabled with the button still held; the drag off, the release and the leave
  // that follow go unheard.
  img.setEnabled(false);
  Send(&img, QEvent::MouseMove, {-20, 50}, Qt::NoButton, Qt::LeftButton);
  Send(&img, QEvent::MouseButtonRelease, {-20, 50}, Qt::LeftButton, Qt::NoButton);
  QtLeave(&img);
  EXPECT_EQ(heard.log, (std::vector<std::string>{"enter", "down"}));
  img.setEnabled(true);
  QtEnter(&img);
  // No leave was heard, yet once re-enabled the control reports this enter; it does not wait for a
  // matching leave first.
  EXPECT_EQ(heard.log, (std::vector<std::string>{"enter", "down", "enter"}));
}

// ---- The strip button's cells and action ----

enum class Gesture { Enter, Press, Out, In, Release, Leave, RightClick, Block };

struct StripButtonCase {
  const char* name;
  const StripButtonRules* rules;
  std::vector<std::pair<Gesture, int>> steps;  // each with the cell shown after it
  int acts;
};

TEST(StripButton, TheRulesDecideTheCellsAndWhetherTheReleaseActs) {
  using G = Gesture;
  // In the cases below, the plain rules show cell 2 when hovered, 3 while pressed and 1 with the
  // pointer off. The start rules rest on cell 2 and hover on 4, and since EnterArms is false,
  // coming back over the button does not re-arm it.
  const StripButtonRules plain, actsAfterDragOff{.ActsAfterDragOff = true},
      start{.RestCell = 2, .HoverCell = 4, .ReleasedCell = 0, .EnterArms = false};
  const std::vector<StripButtonCase> cases = {
      {"click", &plain, {{G::Enter, 2}, {G::Press, 3}, {G::Release, 2}}, 1},
      {"dragged off", &plain, {{G::Enter, 2}, {G::Press, 3}, {G::Out, 1}, {G::Release, 1}}, 0},
      {"dragged off, acting all the same",
       &actsAfterDragOff,
       {{G::Enter, 2}, {G::Press, 3}, {G::Out, 1}, {G::Release, 1}},
       1},
      {"off and back: coming over it arms it", &plain, {{G::Press, 3}, {G::Out, 1}, {G::In, 2}, {G::Release, 2}}, 1},
      {"start button: click", &start, {{G::Enter, 4}, {G::Press, 3}, {G::Release, 3}}, 1},
      {"start button: off and back does not arm it",
       &start,
       {{G::Enter, 4}, {G::Press, 3}, {G::Out, 2}, {G::In, 4}, {G::Release, 4}},
       0},
      {"right button", &plain, {{G::Enter, 2}, {G::RightClick, 2}}, 0},
      {"not ready: only leaving resets it",
       &plain,
       {{G::Enter, 2}, {G::Block, 2}, {G::Press, 2}, {G::Release, 2}, {G::Leave, 1}, {G::Enter, 1}},
       0},
  };
  for (const StripButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    TImageMouse button(&page.w);
    button.setGeometry(50, 50, 40, 30);
    // Four cells whose red channel tells their number.
    TPNGCells strip;
    QImage cells(40, 120, QImage::Format_RGB32);
    // Row k of 30 pixels has red 10 * (k + 1), so red / 10 at the button's corner names the shown
    // cell, 1 to 4.
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 40; ++x) cells.setPixel(x, y, qRgb(10 * (y / 30 + 1), 50, 100));
    strip.PNG().SetPng(cells, 2);
    strip.SetRows(4);
    // Four rows over 120 pixels give 40 x 30 cells, the button's own size.
    strip.MakeCells();
    ShowStripCell(&button, &strip, c.rules->RestCell);

    bool ready = true;
    StripButtonRules rules = *c.rules;
    // The rules ask whether the button is ready through this lambda, so a Block step can turn
    // readiness off partway through a case.
    rules.Ready = [&ready] { return ready; };
    int acts = 0;
    QObject context;
    WireStripButton(
        &context, &button, [&strip] { return &strip; }, rules, [&acts] { ++acts; });

    const QPoint in(10, 10), out(-20, 50);
    // at keeps where the pointer last was, so a Release happens inside or outside as the previous
    // step left it.
    QPoint at = in;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const auto [gesture, cell] = c.steps[i];
      switch (gesture) {
        case G::Enter: QtEnter(&button); break;
        case G::Leave: QtLeave(&button); break;
        case G::Press: Send(&button, QEvent::MouseButtonPress, at = in, Qt::LeftButton, Qt::LeftButton); break;
        case G::Out: Send(&button, QEvent::MouseMove, at = out, Qt::NoButton, Qt::LeftButton); break;
        case G::In: Send(&button, QEvent::MouseMove, at = in, Qt::NoButton, Qt::LeftButton); break;
        case G::Release: Send(&button, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); break;
        case G::RightClick:
          Send(&button, QEvent::MouseButtonPress, in, Qt::RightButton, Qt::RightButton);
          Send(&button, QEvent::MouseButtonRelease, in, Qt::RightButton, Qt::NoButton);
          break;
        case G::Block: ready = false; break;
      }
      // Reads back the cell shown after each step from the picture the button now holds.
      EXPECT_EQ(button.Picture().Image().pixelColor(0, 0).red() / 10, cell) << "after step " << i + 1;
    }
    EXPECT_EQ(acts, c.acts);
  }
}

TEST(Label, NegativeHeightIsThePixelSizeAndArialIsItsMetricTwin) {
  TLabel l;
  l.SetFontName("ARIAL.TTF");
  l.SetFontHeight(-20);
  l.SetBold(true);
  const QFont f = l.EffectiveFont();
  // A negative height is taken as the pixel size itself, 20.
  EXPECT_EQ(f.pixelSize(), 20);
  EXPECT_TRUE(f.bold());
  // The test expects ARIAL.TTF to resolve to the Liberation Sans family.
  EXPECT_EQ(QFontInfo(f).family(), QString("Liberation Sans"));
  // A positive height is the whole cell: a smaller character height.
  l.SetFontHeight(20);
  // A positive height of 20 leaves a character height between 13 and 19 pixels.
  EXPECT_LT(l.EffectiveFont().pixelSize(), 20);
  EXPECT_GT(l.EffectiveFont().pixelSize(), 12);
}

TEST(Label, AutoSizeTakesTheTextsSizeAndRightAlignedKeepsItsRightEdge) {
  Page page;
  TLabel l(&page.w);
  l.SetFontHeight(-16);
  // SetBounds sets a 10 x 10 start, which auto size then overrides from the caption.
  l.SetBounds(200, 10, 10, 10);
  l.SetCaption("Ответить");
  const int w1 = l.width();
  EXPECT_GT(w1, 40);
  EXPECT_GE(l.height(), 16);
  l.SetCaption("Ответить на вопрос");
  EXPECT_GT(l.width(), w1);
  EXPECT_EQ(l.x(), 200);  // left-aligned grows to the right

  TLabel r(&page.w);
  r.SetAlignment(Qt::AlignRight);
  r.SetBounds(100, 10, 150, 20);
  r.SetCaption("©");
  // The right edge is x + width = 100 + 150 = 250, and it is kept while the caption shrinks to one
  // sign and then grows.
  EXPECT_EQ(r.x() + r.width(), 250);
  r.SetCaption("© Tarvonel, 2026");
  EXPECT_EQ(r.x() + r.width(), 250);
}

TEST(Label, WordWrapWithMinimumWidthGrowsOnlyDownward) {
  Page page;
  TLabel l(&page.w);
  l.SetFontHeight(-14);
  l.SetWordWrap(true);
  l.SetBounds(20, 30, 120, 10);
  // With wrapping and a minimum width of 120, longer text adds lines downward rather than width,
  // and the position stays put.
  l.SetMinWidth(120);
  l.SetCaption("Да");
  EXPECT_EQ(l.width(), 120);
  const int oneLine = l.height();
  l.SetCaption("Велосипедист должен уступить дорогу пешеходам на пешеходном переходе");
  EXPECT_EQ(l.width(), 120);
  EXPECT_EQ(l.pos(), QPoint(20, 30));
  EXPECT_GE(l.height(), 3 * oneLine);
  l.SetCaption("Нет");
  // A short text shrinks the label back to the one-line height.
  EXPECT_EQ(l.height(), oneLine);
}

TEST(Label, DrawsTextOnlyWhereItIsAndClicks) {
  Page page;
  TLabel l(&page.w);
  l.SetFontHeight(-30);
  l.SetBold(true);
  l.SetFontColor(Qt::black);
  l.SetCaption("ЖЖЖ");
  page.w.show();
  QImage shot = page.Shot();
  int dark = 0;
  for (int y = 0; y < l.height(); ++y)
    for (int x = 0; x < l.width(); ++x) dark += shot.pixel(x, y) == qRgb(0, 0, 0);
  EXPECT_GT(dark, 50);
  EXPECT_EQ(shot.pixel(l.width() + 5, 5), qRgb(255, 0, 0));  // transparent
  l.SetTransparent(false);
  l.SetColor(Qt::white);
  // Opaque and white, the label fills its whole rect, out to its last column.
  EXPECT_EQ(page.Shot().pixel(l.width() - 1, 0), qRgb(255, 255, 255));
  QSignalSpy click(&l, &TLabel::Click);
  QTest::mouseClick(&l, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(click.count(), 1);
}

TEST(Shape, OutlineOfPenWidthInsideTheBoundsWithoutFill) {
  Page page;
  TShape s(&page.w);
  s.setGeometry(10, 10, 50, 40);
  s.SetPenWidth(3);
  s.SetPenColor(QColor(29, 122, 156));
  QImage shot = page.Shot();
  const QRgb pen = qRgb(29, 122, 156);
  EXPECT_EQ(shot.pixel(10, 10), pen);
  EXPECT_EQ(shot.pixel(12, 30), pen);
  // The 3-pixel pen covers x 10..12 inside the 10..59 bounds; x 13 is interior and, with no brush,
  // shows the page.
  EXPECT_EQ(shot.pixel(13, 30), qRgb(255, 0, 0));  // no fill
  EXPECT_EQ(shot.pixel(59, 49), pen);
  // (59, 49) is the last pixel of the 50 x 40 bounds and (60, 50) lies just past them.
  EXPECT_EQ(shot.pixel(60, 50), qRgb(255, 0, 0));  // nothing outside
  s.SetBrushColor(Qt::white);
  // Setting a brush colour fills the interior.
  EXPECT_EQ(page.Shot().pixel(30, 30), qRgb(255, 255, 255));
}

}  // namespace
