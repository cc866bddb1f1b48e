#pragma once
// Small helpers the screens share: creating their images and strips,
// loading their pictures from the layout folder with the report every screen
// gives, and the Yes/No rows of their confirmation panels. Cells of strips
// are shown with ShowStripCell (controls/stripcell.h), and strip buttons are
// wired with WireStripButton (controls/imagemouse.h).
#include <QString>
#include <cstdint>

#include "screens/layout_picture.h"

class TImage;
class TPicture;
class PictureLoad;
class TLabel;
class TPNGCells;
class QWidget;
class QObject;

namespace screens {

// The report of a file that could not be read: "Ошибка чтения файла: "
// followed by fileName.
QString ReadErrorText(const QString& fileName);

// ReadErrorText(fileName), through the host's error dialog; closeAfter
// ends the program after it.
void ReportReadError(const QString& fileName, bool closeAfter = false);
// The same for a picture that did not load, with the reason in the system
// log before the report.
void ReportReadError(const QString& fileName, const PictureLoad& load, bool closeAfter = false);

// What a failed load does besides returning false: nothing, the report, or
// the report that ends the program (the ticket screen's pictures).
enum class OnFailure { Quiet, Report, ReportAndClose };

// Loads a layout picture into target (a clip's picture).
bool LoadPicture(TPicture& target, const Picture& picture, OnFailure failure = OnFailure::Report);

// Loads a layout picture into the image's picture.
bool LoadImage(TImage* image, const Picture& picture, OnFailure failure = OnFailure::Report);

// Loads a layout strip into the strip's image and cuts it; a strip that
// failed is not cut.
bool LoadStrip(TPNGCells* cells, const Strip& strip, OnFailure failure = OnFailure::Report);

// A confirmation panel's Yes and No rows: the chosen one shows its
// highlighted cell (2) and tag 1, the other its plain cell (1) and tag 0.
void SelectYesNo(TImage* yes, const TPNGCells* yesCells, TImage* no, const TPNGCells* noCells, bool yesChosen);

// An image control named name, sized to its picture and covering nothing
// until a picture arrives; clickable makes it an image button (TImageMouse)
// with the pointing-hand pointer.
TImage* NewImage(QWidget* parent, const QString& name, bool clickable);

// A strip of one column and rows cells, named name.
TPNGCells* NewStrip(QObject* parent, const QString& name, int rows);

// The ticket's text: its face, bold, the layout's ticket height, black on
// whatever is under it (the ticket and its review share it).
void TicketTextStyle(TLabel* label);

// The top of w when centred vertically on panel.
int CentredOn(const QWidget* panel, const QWidget* w);

// A control's own visibility flag, whatever its page's visibility.
bool Shown(const QWidget* w);

// Hands a synthetic key to the main window's key-down handler, as the
// image buttons do: EnterEscReleased is set before and after, so the key
// acts even while the learner holds another key.
void HandKeyToMain(QObject* sender, uint16_t key);

}  // namespace screens
