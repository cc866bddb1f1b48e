#include "screens/screen_util.h"

#include "assets/picturefile.h"
#include "assets/pngcells.h"
#include "controls/stripcell.h"
#include "controls/image.h"
#include "screens/screen_host.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"
#include "ticket/ticket_state.h"

namespace screens {

void ReportReadError(const QString& fileName) {
  ReportError(QStringLiteral("Ошибка чтения файла: ") + fileName);
}

bool LoadImage(TImage* image, const QString& fileName, bool report) {
  const bool ok = LoadLayoutPicture(image->Picture(), fileName);
  if (!ok && report) ReportReadError(fileName);
  return ok;
}

bool LoadStrip(TPNGCells* cells, const QString& fileName) {
  if (LoadLayoutPng(cells->PNG(), fileName)) {
    cells->MakeCells();
    return true;
  }
  ReportReadError(fileName);
  return false;
}

void SelectYesNo(TImage* yes, const TPNGCells* yesCells, TImage* no, const TPNGCells* noCells, bool yesChosen) {
  ShowStripCell(yes, yesCells, yesChosen ? 2 : 1);
  yes->SetTag(yesChosen ? 1 : 0);
  ShowStripCell(no, noCells, yesChosen ? 1 : 2);
  no->SetTag(yesChosen ? 0 : 1);
}

bool Shown(const QWidget* w) { return w != nullptr && !w->isHidden(); }

void HandKeyToMain(QObject* sender, uint16_t key) {
  EnterEscReleased = true;
  emit Requests().KeyHanded(sender, key);
  EnterEscReleased = true;
}

}  // namespace screens
