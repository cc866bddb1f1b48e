#include "screens/form_logo.h"

// Interim: the controls and handlers follow once the control classes land.
TFormLogo::TFormLogo(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("TabSheet_Logo")); }
TFormLogo::~TFormLogo() = default;
void TFormLogo::LayoutLogo() {}
void TFormLogo::TabSheet_LogoShow() {}
void TFormLogo::TimerLogoTimer() {}
QString TFormLogo::SiteText() { return {}; }
void TFormLogo::showEvent(QShowEvent* e) { QWidget::showEvent(e); }
void TFormLogo::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }
