#pragma once
// Small helpers the three screens share: loading their pictures from the
// layout folder with the report every screen gives, and the Yes/No rows of
// their confirmation panels. Cells of strips are shown with ShowStripCell
// (assets/stripcell.h), as on the ticket screen.
#include <QString>
#include <cstdint>

class TImage;
class TPNGCells;
class QWidget;
class QObject;

namespace screens {

// "Ошибка чтения файла: " + fileName, through the main window's error
// dialog, without closing the program.
void ReportReadError(const QString& fileName);

// Loads LayoutFile(fileName) into the image's picture; reports a failure.
bool LoadImage(TImage* image, const QString& fileName, bool report = true);

// Loads LayoutFile(fileName) into the strip's image and cuts it; reports a
// failure, and a strip that failed is not cut.
bool LoadStrip(TPNGCells* cells, const QString& fileName);

// A confirmation panel's Yes and No rows: the chosen one shows its
// highlighted cell (2) and tag 1, the other its plain cell (1) and tag 0.
void SelectYesNo(TImage* yes, const TPNGCells* yesCells, TImage* no, const TPNGCells* noCells, bool yesChosen);

// A control's own visibility flag, whatever its page's visibility.
bool Shown(const QWidget* w);

// Hands a synthetic key to the main window's key-down handler, as the
// image buttons do: EnterEscReleased is set before and after, so the key
// acts even while the learner holds another key.
void HandKeyToMain(QObject* sender, uint16_t key);

}  // namespace screens
