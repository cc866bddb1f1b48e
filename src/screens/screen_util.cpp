#include "screens/screen_util.h"

#include "assets/picturefile.h"
#include "assets/pngcells.h"
#include "controls/image.h"
#include "shell/app.h"
#include "shell/layout.h"
#include "ticket/ticket_state.h"

#include <memory>

namespace screens {

void ReportReadError(const QString& fileName) {
  if (MainWindowApi* main = App().FormMain)
    main->ReportError(QStringLiteral("Ошибка чтения файла: ") + fileName, false);
}

bool LoadImage(TImage* image, const QString& fileName, bool report) {
  const bool ok = LoadPictureFile(image->Picture(), LayoutFile(fileName), PictureKey);
  if (!ok && report) ReportReadError(fileName);
  return ok;
}

bool LoadStrip(TPNGCells* cells, const QString& fileName) {
  if (LoadPngFile(cells->PNG(), LayoutFile(fileName), PictureKey)) {
    cells->MakeCells();
    return true;
  }
  ReportReadError(fileName);
  return false;
}

void ShowCell(TImage* image, const TPNGCells* cells, int k) {
  image->SetPicture(cells != nullptr ? cells->Cell(k, 1) : nullptr);
}

bool Shown(const QWidget* w) { return w != nullptr && !w->isHidden(); }

void HandKeyToMain(QObject* sender, uint16_t key) {
  EnterEscReleased = true;
  if (MainWindowApi* main = App().FormMain) {
    uint16_t k = key;
    main->FormKeyDown(sender, k, Qt::NoModifier);
  }
  EnterEscReleased = true;
}

}  // namespace screens

namespace screens {

namespace {
// Per-button state of a left-button drag.
struct DragState {
  bool pressed = false;
  bool inside = false;
};
}  // namespace

void TrackDragOff(TImage* button, std::function<void()> leave, std::function<void()> enter) {
  auto state = std::make_shared<DragState>();
  // Connected before the screen's own handlers, so a release outside sees
  // the leave first.
  QObject::connect(button, &TImage::MouseDown, button,
                   [state](TImage*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
                     if (b != Qt::LeftButton) return;
                     state->pressed = true;
                     state->inside = true;
                   });
  QObject::connect(button, &TImage::MouseMove, button,
                   [state, button, leave, enter](TImage*, Qt::KeyboardModifiers, int x, int y) {
                     if (!state->pressed) return;
                     const bool inside = button->rect().contains(x, y);
                     if (inside == state->inside) return;
                     state->inside = inside;
                     if (inside) {
                       if (button->isEnabled()) enter();
                     } else if (button->isEnabled()) {
                       leave();
                     }
                   });
  QObject::connect(button, &TImage::MouseUp, button,
                   [state, button, leave](TImage*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                     if (b != Qt::LeftButton || !state->pressed) return;
                     state->pressed = false;
                     if (state->inside && !button->rect().contains(x, y) && button->isEnabled()) leave();
                     state->inside = false;
                   });
}

}  // namespace screens
