#pragma once
// The main window's page control: one page per screen, no tabs (a stacked
// widget has none; the pages always fill it). Qt double-buffers every
// widget, so the pages need no buffering of their own.
#include <QStackedWidget>

class TFPageControl : public QStackedWidget {
  Q_OBJECT
 public:
  explicit TFPageControl(QWidget* parent = nullptr);

  // The one way screens change: to one of this control's pages, once.
  void ActivatePage(QWidget* sheet);

  // The "Tag" property the controls carry (TImage::Tag and the like).
  static int Tag(const QObject* o);
  static void SetTag(QObject* o, int tag);

 signals:
  // After every change of the current page, however it was made.
  void PageChanged(int index);
};
