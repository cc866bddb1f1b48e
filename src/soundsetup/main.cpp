// soundsetup: the operator's dialog for brimvale's sound signals.
//
//   soundsetup                  the running user's own choice
//   sudo soundsetup --user NAME another user's choice (the kiosk user's),
//                               from the operator's own session
//   ... --sound speaker|audio|off [--read-aloud on|off]
//                               the choice given, stored without a dialog
//                               (the package's set-up questions use it)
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
  std::fprintf(stderr, "usage: soundsetup [--user NAME] [--sound speaker|audio|off] [--read-aloud on|off]\n");
  return 2;
}

// The value of an option given as "--name VALUE" or "--name=VALUE" at
// argv[i] (i moves past it); false when argv[i] is not that option.
bool TakeOption(const char* name, int argc, char** argv, int& i, std::string& value, bool& missing) {
  const size_t n = std::strlen(name);
  if (std::strcmp(argv[i], name) == 0) {
    if (i + 1 >= argc) {
      missing = true;
      return true;
    }
    value = argv[++i];
    return true;
  }
  if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') {
    value = argv[i] + n + 1;
    return true;
  }
  return false;
}

// Stores the choice given on the command line through the store, without a
// dialog: the values not given stay as stored.
int StoreGiven(SetupStore& store, const std::string& sound, const std::string& readAloud) {
  SetupSettings s = store.load();
  if (sound == "off") {
    s.Beep_On = false;
  } else if (sound == "speaker") {
    s = {true, true, false, false};
  } else if (sound == "audio") {
    s = {true, false, true, false};
  }
  if (!sound.empty()) {
    const QString problem = store.save(s);
    if (!problem.isEmpty()) {
      std::fprintf(stderr, "soundsetup: %s\n", problem.toLocal8Bit().constData());
      return 1;
    }
  }
  if (!readAloud.empty()) {
    const QString problem = store.saveReadAloud(readAloud == "on");
    if (!problem.isEmpty()) {
      std::fprintf(stderr, "soundsetup: %s\n", problem.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --user is taken out before Qt sees the command line: the file work for
  // another user must be split off while this process is still one thread.
  std::vector<char*> rest{argv[0]};
  std::string user, sound, readAloud;
  bool haveUser = false;
  for (int i = 1; i < argc; ++i) {
    bool missing = false;
    if (TakeOption("--user", argc, argv, i, user, missing)) {
      if (missing) return Usage();
      haveUser = true;
    } else if (TakeOption("--sound", argc, argv, i, sound, missing)) {
      if (missing || (sound != "speaker" && sound != "audio" && sound != "off")) return Usage();
    } else if (TakeOption("--read-aloud", argc, argv, i, readAloud, missing)) {
      if (missing || (readAloud != "on" && readAloud != "off")) return Usage();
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

  if (!sound.empty() || !readAloud.empty()) return StoreGiven(store, sound, readAloud);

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
