#pragma once
// The main window's page control: one page per screen, tabs hidden.
#include <QStackedWidget>

class TFPageControl : public QStackedWidget {
  Q_OBJECT
  Q_PROPERTY(bool HideTabs READ HideTabs WRITE SetHideTabs)
  Q_PROPERTY(bool AutoSetDoubleBuffered READ AutoSetDoubleBuffered WRITE SetAutoSetDoubleBuffered)
 public:
  explicit TFPageControl(QWidget* parent = nullptr);

  // The one way screens change.
  void ActivatePage(QWidget* sheet);
  // A change not made through ActivatePage (index set directly).
  void Change(int newIndex);

  bool HideTabs() const { return hideTabs_; }
  void SetHideTabs(bool v);
  bool AutoSetDoubleBuffered() const { return autoDB_; }
  void SetAutoSetDoubleBuffered(bool v);
  bool AutoSetBlinkStatus() const { return autoBlink_; }
  void SetAutoSetBlinkStatus(bool v) { autoBlink_ = v; }
  // Called once all pages are in (the toolkit's "loaded" step).
  void Loaded();

  // Double-buffering rule: the active page's widgets are marked, the
  // others' not; widgets tagged 254 keep their mark. Qt always
  // double-buffers, so the mark is the observable "DoubleBuffered" property.
  static void SetPageDoubleBuffered(QWidget* page, bool v);
  static bool IsDoubleBuffered(const QWidget* w);
  static int Tag(const QObject* o);
  static void SetTag(QObject* o, int tag);

 signals:
  void PageChanged(int index);

 private:
  bool hideTabs_ = false;
  bool autoDB_ = true;
  bool autoBlink_ = true;
  void ApplyRuleToAllPages();
  bool changingByCode_ = false;
  bool inChange_ = false;
  int previousIndex_ = -1;
  int lastIndex_ = -1;
};
