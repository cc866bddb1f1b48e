// soundsetup: the operator's dialog for brimvale's sound signals.
#include <QApplication>

#include "soundsetup/main_u.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kSoundSetupTitle));
  TFrmSetupBeep form;
  form.show();
  return app.exec();
}
