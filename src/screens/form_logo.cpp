/*
 * Shows a centred picture on a white page with a label whose text starts white and darkens to
 * grey, then hands over to the menu. The first show that is not spontaneous starts a 100 ms timer.
 * Its handler stops the timer and runs the whole fade and pause through Hooks.Wait calls. ran_
 * keeps this from happening more than once per program run, and resizeEvent keeps the white shape
 * covering the page.
 */
#include "screens/form_logo.h"

#include <QResizeEvent>
#include <QShowEvent>

#include "controls/image.h"
#include "controls/label.h"
#include "controls/shape.h"
#include "screens/screen_host.h"
#include "screens/screen_util.h"
#include "shell/kiosk.h"
#include "shell/layout.h"

namespace {
// The layout's pictures (layout_picture.h).
const screens::Picture kLogo(screens::FirstLoad::Logo, "LOGO.BPF");
}  // namespace

TFormLogo::TFormLogo(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabSheet_Logo"));

  ShapeBackground = new TShape(this);
  ShapeBackground->setObjectName(QStringLiteral("ShapeBackground"));
  ShapeBackground->SetBrushColor(Qt::white);
  ShapeBackground->SetPenColor(Qt::white);
  ShapeBackground->SetPenWidth(0);
  ShapeBackground->setGeometry(rect());

  ImgLogo = new TImage(this);
  ImgLogo->setObjectName(QStringLiteral("ImgLogo"));
  ImgLogo->SetAutoSize(true);
  ImgLogo->resize(0, 0);

  L_Site = new TLabel(this);
  L_Site->setObjectName(QStringLiteral("L_Site"));
  L_Site->SetCaption(SiteText());
  L_Site->SetAutoSize(true);
  L_Site->SetBold(true);

  TimerLogo = new QTimer(this);
  TimerLogo->setObjectName(QStringLiteral("TimerLogo"));
  TimerLogo->setInterval(100);
  connect(TimerLogo, &QTimer::timeout, this, &TFormLogo::TimerLogoTimer);
}

TFormLogo::~TFormLogo() = default;

QString TFormLogo::SiteText() { return QStringLiteral("www.tarvonel.ru"); }

void TFormLogo::LayoutLogo() {
  const LayoutValues& v = Layout();

  ShapeBackground->setGeometry(rect());

  screens::LoadImage(ImgLogo, kLogo);
  // Centred on the loaded picture's size, not on the widget's.
  ImgLogo->move(v.MonitorWidth / 2 - ImgLogo->Picture().Width() / 2,
                v.MonitorHeight / 2 - ImgLogo->Picture().Height() / 2);

  // White on white: the address fades in from the page's own colour.
  L_Site->SetColor(Qt::white);
  L_Site->SetTransparent(false);
  L_Site->SetFontColor(Qt::white);
  L_Site->SetFontName(QStringLiteral("ARIAL.TTF"));
  L_Site->SetFontHeight(R(-16));
  L_Site->SetBold(true);
  L_Site->AdjustBounds();
  L_Site->move(R(310) + v.LayoutOriginX, R(84) + v.MonitorHeight / 2);
}

void TFormLogo::TabSheet_LogoShow() {
  // The logo runs once per program run.
  if (ran_) return;
  TimerLogo->start();
}

void TFormLogo::TimerLogoTimer() {
  TimerLogo->stop();
  // Drops any timeout that arrives once the sequence has already run.
  if (ran_) return;
  ran_ = true;

  Hooks.Wait(500);
  // Sixteen steps of grey from 250 down to 100, with a 32 ms wait after each, make about half a
  // second of fade.
  for (int n = 25; n >= 10; --n) {
    L_Site->SetFontColor(QColor(n * 10, n * 10, n * 10));
    Hooks.Wait(32);
  }
  Hooks.Wait(2000);

  // Moves to the menu, centres the pointer and then shows it.
  ShowPage(Page::Menu);
  CentreCursor();
  SetCursorShown(true);
}

void TFormLogo::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!e->spontaneous()) TabSheet_LogoShow();
}

void TFormLogo::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The white background fills the whole page.
  ShapeBackground->setGeometry(rect());
}
