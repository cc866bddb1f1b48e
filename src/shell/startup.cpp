/*
 * Builds the Qt application from the command-line arguments, then returns zero without entering
 * its event loop.
 */
#include "shell/startup.h"

#include <QApplication>

int RunBrimvale(int argc, char** argv) {
  QApplication app(argc, argv);
  return 0;
}
