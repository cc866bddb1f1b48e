#pragma once
// A confirmation panel: a picture with a Yes row over a No row. Each row is
// a strip of its plain (1), highlighted (2) and pressed (3) cells; the
// highlighted row is the answer that Enter gives. The screen that owns the
// panel decides what the answers do; the panel shows them.
#include <QPoint>
#include <QString>
#include <functional>

#include "screens/layout_picture.h"

class QWidget;
class TImage;
class TPNGCells;

class TYesNoPanel {
 public:
  // Creates the controls Img_<name>, Img_<name>_Yes and Img_<name>_No, in
  // that order over what the page already holds, with the strips
  // PNGCells_<name>_Yes and _No; and PNGCells_<name> when the panel's own
  // picture is a strip of panelCells cells (0: a plain picture). Hidden.
  void Create(QWidget* page, const QString& name, int panelCells = 0);

  // Loads the panel's picture (its first cell for a strip) and the rows'
  // strips; Yes shows highlighted at once, No gets its picture at the
  // first choice. Each failure is reported as the screens report them. The
  // panel's picture is a strip when it was created with cells.
  void Load(const screens::Picture& panel, const screens::Strip& yes, const screens::Strip& no);
  void Load(const screens::Strip& panel, const screens::Strip& yes, const screens::Strip& no);
  // The panel at topLeft, Yes at yesOffset inside it, No right under Yes.
  void Place(QPoint topLeft, QPoint yesOffset);

  bool IsShown() const;
  void SetShown(bool shown);
  // Shows the panel's picture afresh (the first cell of its strip).
  void ShowPanelCell();

  // Highlights Yes or No (tag 1) and shows the other plain (tag 0).
  void Choose(bool yes);
  bool YesChosen() const;
  bool NoChosen() const;
  // The row's pressed cell for pressMs, then its highlighted one again;
  // then afterMs more when given.
  void Press(bool yes, const std::function<void(int)>& wait, int pressMs, int afterMs = 0);

  TImage* Panel = nullptr;
  TImage* Yes = nullptr;
  TImage* No = nullptr;
  TPNGCells* PanelCells = nullptr;  // a strip panel only
  TPNGCells* YesCells = nullptr;
  TPNGCells* NoCells = nullptr;

 private:
  void LoadRows(const screens::Strip& yes, const screens::Strip& no);
};
