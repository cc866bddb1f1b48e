#include "screens/form_menu.h"

// Interim: the controls and handlers follow once the control classes land.
TFormMenu::TFormMenu(QWidget* parent) : TScreenForm(parent) { setObjectName(QStringLiteral("TabSheet_Menu")); }
TFormMenu::~TFormMenu() = default;
void TFormMenu::LayoutMenu() {}
void TFormMenu::StartTicket() {}
void TFormMenu::FormKeyDown(QObject*, uint16_t&, Qt::KeyboardModifiers) {}
void TFormMenu::FormKeyUp(QObject*, uint16_t&, Qt::KeyboardModifiers) {}
QString TFormMenu::CopyrightText() { return {}; }
