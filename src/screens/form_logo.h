#pragma once
// The logo screen: the maker's logo on white, the web address fading in,
// then the hand-over to the start menu. The form is the page
// "TabSheet_Logo"; it takes no keys.
#include <QTimer>
#include <QWidget>

#include "screens/screen_hooks.h"

class TImage;
class TLabel;
class TShape;

class TFormLogo : public QWidget {
  Q_OBJECT
 public:
  explicit TFormLogo(QWidget* parent = nullptr);
  ~TFormLogo() override;

  // One-time layout, run by the main window at its first show.
  void LayoutLogo();

  void TabSheet_LogoShow();
  void TimerLogoTimer();

  TShape* ShapeBackground = nullptr;
  TImage* ImgLogo = nullptr;
  TLabel* L_Site = nullptr;
  QTimer* TimerLogo = nullptr;

  ScreenHooks Hooks = ScreenHooks::Defaults();

  // The maker's web address.
  static QString SiteText();

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  bool ran_ = false;  // the logo runs once per program run
};
