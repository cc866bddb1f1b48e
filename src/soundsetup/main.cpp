// soundsetup: the operator's dialog for brimvale's sound signals.
//
//   soundsetup                  the running user's own choice
//   sudo soundsetup --user NAME another user's choice (the kiosk user's),
//                               from the operator's own session
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux_services.h"
#include "platform/services.h"
#include "soundsetup/main_u.h"
#include "soundsetup/user_store.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: soundsetup [--user NAME]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // --user is taken out before Qt sees the command line: the file work for
  // another user must be split off while this process is still one thread.
  std::vector<char*> rest{argv[0]};
  std::string user;
  bool haveUser = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--user") == 0) {
      if (i + 1 >= argc) return Usage();
      user = argv[++i];
      haveUser = true;
    } else if (std::strncmp(argv[i], "--user=", 7) == 0) {
      user = argv[i] + 7;
      haveUser = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage();
      return 0;
    } else {
      rest.push_back(argv[i]);
    }
  }
  rest.push_back(nullptr);
  int restCount = static_cast<int>(rest.size()) - 1;

  SetupStore store = OwnSetupStore();
  std::unique_ptr<UserStoreWorker> worker;
  if (haveUser) {
    std::string error;
    worker = UserStoreWorker::Start(user, &error);
    if (!worker && !error.empty()) {
      std::fprintf(stderr, "soundsetup: %s\n", error.c_str());
      return 1;
    }
    // No worker and no error: the user is the running user.
    if (worker) store = worker->Store();
  }

  QApplication app(restCount, rest.data());
  QApplication::setApplicationName(QString::fromUtf8(kSoundSetupTitle));
  // A failed save is told in a message box.
  const auto messageBoxes = platform::MakeQtMessageBoxes();
  platform::Services services = platform::services();
  services.messageBoxes = messageBoxes.get();
  platform::setServices(services);
  TFrmSetupBeep form(nullptr, store);
  form.show();
  const int status = app.exec();
  platform::setServices(platform::Services{});
  return status;
}
