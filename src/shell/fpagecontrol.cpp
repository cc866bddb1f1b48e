/*
 * A stacked widget that serves as the main window's page control. ActivatePage switches only to
 * its own pages, and currentChanged is relayed as PageChanged.
 */
#include "shell/fpagecontrol.h"

#include <QVariant>

namespace {
constexpr const char* kTag = "Tag";
}  // namespace

TFPageControl::TFPageControl(QWidget* parent) : QStackedWidget(parent) {
  setObjectName(QStringLiteral("FPC"));
  setFrameShape(QFrame::NoFrame);
  connect(this, &QStackedWidget::currentChanged, this, &TFPageControl::PageChanged);
}

// An object never given the property reads as 0, since an invalid QVariant converts to 0.
int TFPageControl::Tag(const QObject* o) { return o->property(kTag).toInt(); }
void TFPageControl::SetTag(QObject* o, int tag) { o->setProperty(kTag, tag); }

void TFPageControl::ActivatePage(QWidget* sheet) {
  if (sheet == nullptr || sheet == currentWidget()) return;
  const int index = indexOf(sheet);
  if (index < 0) return;  // not one of our pages: nothing to change to
  setCurrentIndex(index);
}
