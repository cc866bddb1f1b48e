/*
 * Shows one frameless, full-screen black window with the given UTF-8 text centred in light grey
 * and the pointer hidden, then runs the event loop until the application quits and returns the
 * loop's exit code.
 */
#include "app/closed_screen.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

int RunClosedScreen(int argc, char** argv, const char* text) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("brimvale"));
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.setWindowTitle(QStringLiteral("Brimvale: закрыто"));
  window.setObjectName(QStringLiteral("ClosedScreen"));
  QPalette black = window.palette();
  black.setColor(QPalette::Window, Qt::black);
  black.setColor(QPalette::WindowText, QColor(200, 200, 200));
  window.setPalette(black);
  window.setAutoFillBackground(true);
  window.setCursor(Qt::BlankCursor);
  auto* label = new QLabel(QString::fromUtf8(text), &window);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  // Without a primary screen the window takes 800x600 at the origin.
  const QRect area =
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 800, 600);
  QFont face(QStringLiteral("Liberation Sans"));
  face.setStyleHint(QFont::SansSerif);
  // The text is a twentieth of the screen height, at least 16 pixels: 1080 high gives 54, 240 high
  // would give 12 and so 16.
  face.setPixelSize(qMax(16, area.height() / 20));
  label->setFont(face);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(label);
  window.setGeometry(area);
  window.showFullScreen();
  return app.exec();
}
