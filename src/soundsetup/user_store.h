#pragma once
// Another user's sound choice, for `sudo soundsetup --user NAME`: the file
// work runs in a child process that has become that user (uid, gid and
// groups), so that the settings file and its folders are made and owned by
// that user under the store's usual rules (lock, links, neighbours), and
// nothing is ever written as root into the user's home. The dialog itself
// then runs as the operator who called sudo, not as root.
#include <sys/types.h>
#include <memory>
#include <string>
#include <utility>

#include "soundsetup/main_u.h"

class UserStoreWorker {
 public:
  // Looks the user up and starts the worker. Call it while the process is
  // still one thread (before the application object). nullptr with an
  // empty error: the user is the one running the program, whose own store
  // serves. nullptr with an error (for the operator's terminal): an
  // unknown user, no root, no home folder, or a failed change of user.
  static std::unique_ptr<UserStoreWorker> Start(const std::string& user, std::string* error);
  ~UserStoreWorker();
  UserStoreWorker(const UserStoreWorker&) = delete;
  UserStoreWorker& operator=(const UserStoreWorker&) = delete;

  // The dialog's store, backed by the worker. It must not outlive this.
  SetupStore Store();

 private:
  UserStoreWorker(pid_t pid, int fd, std::string user) : pid_(pid), fd_(fd), user_(std::move(user)) {}
  bool Ask(const unsigned char* request, size_t size, unsigned char* reply, size_t replySize);

  pid_t pid_;
  int fd_;
  std::string user_;
  bool speakerUsable_ = false;
};
