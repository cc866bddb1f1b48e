/*
 * TYesNoPanel keeps a panel image and Yes and No image buttons on a page, together with their cell
 * strips. Create builds them hidden, and Load fills them from a picture or a strip. Place puts No
 * directly under Yes, so it needs loaded pictures for Yes's height. Choose sets the rows' tags
 * through SelectYesNo, and YesChosen and NoChosen read them. Press animates one row. Create must
 * come before everything else.
 */
#include "screens/yes_no_panel.h"

#include "assets/pngcells.h"
#include "controls/image.h"
#include "controls/stripcell.h"
#include "screens/screen_util.h"

void TYesNoPanel::Create(QWidget* page, const QString& name, int panelCells) {
  Panel = screens::NewImage(page, QStringLiteral("Img_") + name, false);
  Yes = screens::NewImage(page, QStringLiteral("Img_%1_Yes").arg(name), true);
  No = screens::NewImage(page, QStringLiteral("Img_%1_No").arg(name), true);
  SetShown(false);
  // With panelCells 0 no panel strip is made, so only the picture overload of Load fits, and
  // ShowPanelCell does nothing.
  if (panelCells > 0) PanelCells = screens::NewStrip(page, QStringLiteral("PNGCells_") + name, panelCells);
  YesCells = screens::NewStrip(page, QStringLiteral("PNGCells_%1_Yes").arg(name), 3);
  NoCells = screens::NewStrip(page, QStringLiteral("PNGCells_%1_No").arg(name), 3);
}

void TYesNoPanel::Load(const screens::Picture& panel, const screens::Strip& yes, const screens::Strip& no) {
  screens::LoadImage(Panel, panel);
  LoadRows(yes, no);
}

void TYesNoPanel::Load(const screens::Strip& panel, const screens::Strip& yes, const screens::Strip& no) {
  screens::LoadStrip(PanelCells, panel);
  ShowPanelCell();
  LoadRows(yes, no);
}

void TYesNoPanel::LoadRows(const screens::Strip& yes, const screens::Strip& no) {
  // Yes starts on cell 2, its highlighted cell; No keeps the cell it already has until Choose sets
  // it.
  if (screens::LoadStrip(YesCells, yes)) ShowStripCell(Yes, YesCells, 2);
  screens::LoadStrip(NoCells, no);
}

void TYesNoPanel::Place(QPoint topLeft, QPoint yesOffset) {
  Panel->move(topLeft);
  Yes->move(topLeft + yesOffset);
  No->move(Yes->x(), Yes->y() + Yes->height());
}

bool TYesNoPanel::IsShown() const { return screens::Shown(Panel); }

void TYesNoPanel::SetShown(bool shown) {
  Panel->setVisible(shown);
  Yes->setVisible(shown);
  No->setVisible(shown);
}

void TYesNoPanel::ShowPanelCell() {
  if (PanelCells != nullptr) ShowStripCell(Panel, PanelCells, 1);
}

void TYesNoPanel::Choose(bool yes) { screens::SelectYesNo(Yes, YesCells, No, NoCells, yes); }

bool TYesNoPanel::YesChosen() const { return Yes->Tag() == 1; }

bool TYesNoPanel::NoChosen() const { return No->Tag() == 1; }

void TYesNoPanel::Press(bool yes, const std::function<void(int)>& wait, int pressMs, int afterMs) {
  TImage* row = yes ? Yes : No;
  const TPNGCells* cells = yes ? YesCells : NoCells;
  // Cell 3 is held for pressMs, then the row returns to cell 2, so the pressed row ends looking
  // chosen. An afterMs of 0 skips the second wait.
  ShowStripCell(row, cells, 3);
  wait(pressMs);
  ShowStripCell(row, cells, 2);
  if (afterMs > 0) wait(afterMs);
}
