// The yardstick of the idle benchmark: a bare Qt window over the whole
// screen with one label that shows the time, repainted once a second, as
// the trainer's clock is. Whatever a waiting trainer costs beyond this is
// its own.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare window"));
  window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  QLabel clock(&window);
  clock.setGeometry(20, 20, 200, 40);
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &clock,
                   [&clock] { clock.setText(QTime::currentTime().toString(QStringLiteral("mm:ss"))); });
  tick.start(1000);
  window.showFullScreen();
  return app.exec();
}
