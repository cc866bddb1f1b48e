#include "screens/form_finish.h"

// Interim: the controls and handlers follow once the control classes land.
TFormFinish::TFormFinish(QWidget* parent) : TScreenForm(parent) { setObjectName(QStringLiteral("TabSheet_Finish")); }
TFormFinish::~TFormFinish() = default;
void TFormFinish::LayoutFinish() {}
void TFormFinish::ShowResults() {}
void TFormFinish::FormKeyDown(QObject*, uint16_t&, Qt::KeyboardModifiers) {}
void TFormFinish::FormKeyUp(QObject*, uint16_t&, Qt::KeyboardModifiers) {}
void TFormFinish::showEvent(QShowEvent* e) { QWidget::showEvent(e); }
void TFormFinish::hideEvent(QHideEvent* e) { QWidget::hideEvent(e); }
