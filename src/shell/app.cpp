/*
 * Hands out one AppWiring, built on first use and shared program-wide.
 */
#include "shell/app.h"

AppWiring& App() {
  static AppWiring wiring;
  return wiring;
}
