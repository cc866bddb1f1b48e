#include "shell/fpagecontrol.h"

#include <QVariant>

namespace {
constexpr const char* kTag = "Tag";
constexpr const char* kDoubleBuffered = "DoubleBuffered";
constexpr int kKeepDoubleBuffering = 254;

void SetDoubleBufferedTree(QWidget* w, bool v) {
  if (TFPageControl::Tag(w) != kKeepDoubleBuffering) w->setProperty(kDoubleBuffered, v);
  // Children from the last to the first, depth first; a tagged widget's
  // children are still walked.
  const QObjectList& kids = w->children();
  for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
    if ((*it)->isWidgetType()) SetDoubleBufferedTree(static_cast<QWidget*>(*it), v);
  }
}
}  // namespace

TFPageControl::TFPageControl(QWidget* parent) : QStackedWidget(parent) {
  setObjectName(QStringLiteral("FPC"));
  hideTabs_ = false;
  autoDB_ = true;
  autoBlink_ = true;
  setFrameShape(QFrame::NoFrame);
  connect(this, &QStackedWidget::currentChanged, this, [this](int index) {
    // A change made behind ActivatePage's back (setCurrentIndex) still
    // keeps the double-buffering rule.
    if (!changingByCode_ && !inChange_) Change(index);
  });
}

int TFPageControl::Tag(const QObject* o) { return o->property(kTag).toInt(); }
void TFPageControl::SetTag(QObject* o, int tag) { o->setProperty(kTag, tag); }
bool TFPageControl::IsDoubleBuffered(const QWidget* w) { return w->property(kDoubleBuffered).toBool(); }
void TFPageControl::SetPageDoubleBuffered(QWidget* page, bool v) { SetDoubleBufferedTree(page, v); }

void TFPageControl::SetHideTabs(bool v) {
  if (v == hideTabs_) return;
  hideTabs_ = v;
  update();  // a stacked widget has no tab strip: the pages always fill it
}

void TFPageControl::ApplyRuleToAllPages() {
  for (int i = count() - 1; i >= 0; --i) SetPageDoubleBuffered(widget(i), i == currentIndex());
}

void TFPageControl::SetAutoSetDoubleBuffered(bool v) {
  autoDB_ = v;
  if (v && currentIndex() >= 0) ApplyRuleToAllPages();
}

void TFPageControl::Loaded() {
  previousIndex_ = currentIndex();
  lastIndex_ = currentIndex();
  changingByCode_ = false;
  if (autoDB_) ApplyRuleToAllPages();
}

void TFPageControl::ActivatePage(QWidget* sheet) {
  if (sheet == nullptr || sheet == currentWidget()) return;
  const int index = indexOf(sheet);
  if (index < 0) return;  // not one of our pages: nothing to change to
  changingByCode_ = true;
  previousIndex_ = currentIndex();
  if (autoDB_) SetPageDoubleBuffered(sheet, true);
  setCurrentIndex(index);
  changingByCode_ = false;
  emit PageChanged(index);
  if (autoDB_ && previousIndex_ >= 0 && previousIndex_ < count())
    SetPageDoubleBuffered(widget(previousIndex_), false);
  lastIndex_ = index;
}

void TFPageControl::Change(int newIndex) {
  inChange_ = true;
  if (currentIndex() != newIndex) setCurrentIndex(newIndex);
  inChange_ = false;
  // The page that was showing before this change (not necessarily the
  // one ActivatePage last remembered).
  const int previous = lastIndex_;
  previousIndex_ = previous;
  lastIndex_ = newIndex;
  if (autoDB_ && newIndex >= 0) SetPageDoubleBuffered(widget(newIndex), true);
  emit PageChanged(newIndex);
  if (autoDB_ && previous >= 0 && previous < count() && previous != newIndex)
    SetPageDoubleBuffered(widget(previous), false);
}
