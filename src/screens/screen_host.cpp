#include "screens/screen_host.h"

AppWiring& App() {
  static AppWiring wiring;
  return wiring;
}
