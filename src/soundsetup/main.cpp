// soundsetup: the operator's dialog for brimvale's sound signals.
#include <QApplication>

#include "platform/linux_services.h"
#include "platform/services.h"
#include "soundsetup/main_u.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kSoundSetupTitle));
  // A failed save is told in a message box.
  const auto messageBoxes = platform::MakeQtMessageBoxes();
  platform::Services services = platform::services();
  services.messageBoxes = messageBoxes.get();
  platform::setServices(services);
  TFrmSetupBeep form;
  form.show();
  const int status = app.exec();
  platform::setServices(platform::Services{});
  return status;
}
