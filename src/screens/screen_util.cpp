/*
 * Shared screen helpers. One group loads a layout picture or strip into a control and, when the
 * load fails, logs the reason and raises the read-error report as the OnFailure value asks.
 * LoadImage calls LoadPicture, which calls LoadLayoutPicture, and Failed decides whether to report
 * and how. LoadStrip takes the same path for PNG strips but cuts cells only after a successful
 * load. The rest create named images and strips with the settings the screens expect, centre
 * controls, and send synthetic keys through the host's KeyHanded request while setting the shared
 * EnterEscReleased flag.
 */
#include "screens/screen_util.h"

#include "assets/picturefile.h"
#include "assets/pngcells.h"
#include "controls/image.h"
#include "controls/imagemouse.h"
#include "controls/label.h"
#include "controls/stripcell.h"
#include "platform/system_log.h"
#include "screens/screen_host.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"
#include "shell/picture_cache.h"

namespace screens {

QString ReadErrorText(const QString& fileName) { return QStringLiteral("Ошибка чтения файла: ") + fileName; }

void ReportReadError(const QString& fileName, bool closeAfter) { ReportError(ReadErrorText(fileName), closeAfter); }

void ReportReadError(const QString& fileName, const PictureLoad& load, bool closeAfter) {
  // The report names the file; why it did not load is for the operator.
  platform::SystemLog(platform::LogPriority::Warning, fileName + QStringLiteral(" not loaded: ") + load.Reason());
  ReportReadError(fileName, closeAfter);
}

namespace {
// Always returns false, so callers can write `load || Failed(...)` and return the load's outcome
// in one expression. Report keeps the program running; ReportAndClose passes closeAfter as true.
bool Failed(const QString& fileName, const PictureLoad& load, OnFailure failure) {
  if (failure != OnFailure::Quiet) ReportReadError(fileName, load, failure == OnFailure::ReportAndClose);
  return false;
}
}  // namespace

bool LoadPicture(TPicture& target, const Picture& picture, OnFailure failure) {
  const PictureLoad load = LoadLayoutPicture(target, picture.File());
  // The PictureLoad is tested as a bool, so Failed runs only when the load did not succeed.
  return load || Failed(picture.File(), load, failure);
}

bool LoadImage(TImage* image, const Picture& picture, OnFailure failure) {
  return LoadPicture(image->Picture(), picture, failure);
}

bool LoadStrip(TPNGCells* cells, const Strip& strip, OnFailure failure) {
  if (const PictureLoad load = LoadLayoutPng(cells->PNG(), strip.File()); !load)
    return Failed(strip.File(), load, failure);
  // Reached only when the PNG loaded, so a failed strip is never cut.
  cells->MakeCells();
  return true;
}

void SelectYesNo(TImage* yes, const TPNGCells* yesCells, TImage* no, const TPNGCells* noCells, bool yesChosen) {
  ShowStripCell(yes, yesCells, yesChosen ? 2 : 1);
  // Tag 1 marks the chosen row; TYesNoPanel::YesChosen and NoChosen read it back.
  yes->SetTag(yesChosen ? 1 : 0);
  ShowStripCell(no, noCells, yesChosen ? 1 : 2);
  no->SetTag(yesChosen ? 0 : 1);
}

TImage* NewImage(QWidget* parent, const QString& name, bool clickable) {
  TImage* img = clickable ? new TImageMouse(parent) : new TImage(parent);
  img->setObjectName(name);
  img->SetAutoSize(true);
  img->resize(0, 0);
  if (clickable) img->setCursor(Qt::PointingHandCursor);
  return img;
}

TPNGCells* NewStrip(QObject* parent, const QString& name, int rows) {
  auto* cells = new TPNGCells(parent);
  cells->setObjectName(name);
  cells->SetCols(1);
  cells->SetRows(rows);
  return cells;
}

void TicketTextStyle(TLabel* label) {
  label->SetFontName(QStringLiteral("ARIAL.TTF"));
  label->SetBold(true);
  label->SetFontHeight(Layout().TicketFontHeight);
  label->SetFontColor(Qt::black);
  label->SetTransparent(true);
}

// Each half is rounded down separately. Example: panel y 100, height 80, w height 30 gives 100 +
// 40 − 15 = 125.
int CentredOn(const QWidget* panel, const QWidget* w) { return panel->y() + panel->height() / 2 - w->height() / 2; }

bool Shown(const QWidget* w) { return w != nullptr && !w->isHidden(); }

void HandKeyToMain(QObject* sender, uint16_t key) {
  EnterEscReleased = true;
  emit Requests().KeyHanded(sender, key);
  // Set again after the emit, so the flag is left set whatever the key's handling did to it.
  EnterEscReleased = true;
}

}  // namespace screens
