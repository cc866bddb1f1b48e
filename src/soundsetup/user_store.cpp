#include "soundsetup/user_store.h"

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/speaker.h"

namespace {

struct Account {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string home;
};

bool LookUp(const char* name, uid_t uid, bool byName, Account* out) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  for (;;) {
    const int rc = byName ? getpwnam_r(name, &pw, buf.data(), buf.size(), &found)
                          : getpwuid_r(uid, &pw, buf.data(), buf.size(), &found);
    if (rc == ERANGE) {
      buf.resize(buf.size() * 2);
      continue;
    }
    if (rc != 0 || !found) return false;
    break;
  }
  *out = {pw.pw_name, pw.pw_uid, pw.pw_gid, pw.pw_dir ? pw.pw_dir : ""};
  return true;
}

// Becomes the account for good: groups, then gid, then uid, and checks
// that root cannot be taken back.
bool BecomeUser(const Account& a) {
  if (initgroups(a.name.c_str(), a.gid) != 0) return false;
  if (setresgid(a.gid, a.gid, a.gid) != 0) return false;
  if (setresuid(a.uid, a.uid, a.uid) != 0) return false;
  uid_t r, e, s;
  gid_t rg, eg, sg;
  if (getresuid(&r, &e, &s) != 0 || r != a.uid || e != a.uid || s != a.uid) return false;
  if (getresgid(&rg, &eg, &sg) != 0 || rg != a.gid || eg != a.gid || sg != a.gid) return false;
  if (a.uid != 0 && (setuid(0) == 0 || seteuid(0) == 0)) return false;
  return true;
}

// The account's own environment for what the store reads: its home, and
// no XDG_CONFIG_HOME of the caller's.
void TakeEnvironment(const Account& a) {
  setenv("HOME", a.home.c_str(), 1);
  setenv("USER", a.name.c_str(), 1);
  setenv("LOGNAME", a.name.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
}

bool SendAll(int fd, const unsigned char* data, size_t size) {
  for (;;) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(size)) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

ssize_t Receive(int fd, unsigned char* data, size_t size) {
  for (;;) {
    const ssize_t n = recv(fd, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// The worker: one request, one answer, until the dialog's end closes the
// socket. "L": load (and write back) the four values, and whether this user
// may open the speaker, and the reading aloud; "S" + four bytes: save them;
// "A" + one byte: save the reading aloud.
[[noreturn]] void Serve(int fd, const Account& a) {
  umask(022);
  if (!BecomeUser(a) || chdir(a.home.c_str()) != 0) _exit(1);
  TakeEnvironment(a);
  unsigned char req[8];
  for (;;) {
    const ssize_t n = Receive(fd, req, sizeof req);
    if (n <= 0) break;
    if (req[0] == 'L' && n == 1) {
      const SetupSettings s = LoadSetupSettings();
      const unsigned char reply[7] = {1,
                                      s.Beep_On,
                                      s.Beep_From_SysSpeaker,
                                      s.Beep_From_Auduo,
                                      s.Sound_From_WinAPI,
                                      platform::CanOpenSpeakerDevice(),
                                      s.Read_Aloud};
      if (!SendAll(fd, reply, sizeof reply)) break;
    } else if (req[0] == 'A' && n == 2) {
      const unsigned char reply[1] = {static_cast<unsigned char>(SaveReadAloud(req[1] != 0).isEmpty() ? 1 : 0)};
      if (!SendAll(fd, reply, sizeof reply)) break;
    } else if (req[0] == 'S' && n == 5) {
      SetupSettings s;
      s.Beep_On = req[1] != 0;
      s.Beep_From_SysSpeaker = req[2] != 0;
      s.Beep_From_Auduo = req[3] != 0;
      s.Sound_From_WinAPI = req[4] != 0;
      const unsigned char reply[1] = {static_cast<unsigned char>(SaveSetupSettings(s).isEmpty() ? 1 : 0)};
      if (!SendAll(fd, reply, sizeof reply)) break;
    } else {
      break;
    }
  }
  _exit(0);
}

// The dialog runs as the operator who called sudo rather than as root: it
// needs only the operator's display.
bool DropToCaller(std::string* error) {
  const char* sudoUid = std::getenv("SUDO_UID");
  if (!sudoUid || !*sudoUid) return true;
  char* end = nullptr;
  errno = 0;
  const unsigned long uid = std::strtoul(sudoUid, &end, 10);
  if (errno != 0 || *end != '\0') {
    *error = "SUDO_UID is not a number";
    return false;
  }
  if (uid == 0) return true;
  Account caller;
  if (!LookUp(nullptr, static_cast<uid_t>(uid), false, &caller)) {
    *error = "the user who called sudo is unknown";
    return false;
  }
  if (!BecomeUser(caller)) {
    *error = "cannot become " + caller.name + " again for the dialog";
    return false;
  }
  // The display's authority file stays the caller's own; what sudo took
  // away of the session comes back.
  if (!std::getenv("XAUTHORITY")) setenv("XAUTHORITY", (caller.home + "/.Xauthority").c_str(), 1);
  const std::string runtime = "/run/user/" + std::to_string(caller.uid);
  struct stat st {};
  if (!std::getenv("XDG_RUNTIME_DIR") && stat(runtime.c_str(), &st) == 0 && st.st_uid == caller.uid)
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  TakeEnvironment(caller);
  return true;
}

}  // namespace

std::unique_ptr<UserStoreWorker> UserStoreWorker::Start(const std::string& user, std::string* error) {
  error->clear();
  Account target;
  if (user.empty() || !LookUp(user.c_str(), 0, true, &target)) {
    *error = "no user named '" + user + "'";
    return nullptr;
  }
  if (geteuid() != 0) {
    if (target.uid == getuid()) return nullptr;
    *error = "setting another user's choice needs root: sudo soundsetup --user " + user;
    return nullptr;
  }
  struct stat home {};
  if (target.home.empty() || target.home[0] != '/' || stat(target.home.c_str(), &home) != 0 || !S_ISDIR(home.st_mode)) {
    *error = user + " has no home folder (" + target.home + ")";
    return nullptr;
  }
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
    *error = "cannot make the worker's socket";
    return nullptr;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    *error = "cannot start the worker";
    return nullptr;
  }
  if (pid == 0) {
    close(fds[0]);
    Serve(fds[1], target);
  }
  close(fds[1]);
  std::unique_ptr<UserStoreWorker> worker(new UserStoreWorker(pid, fds[0], user));
  // A worker that could not become the user ends at once: ask it now, so
  // that the operator hears of it here rather than meeting a dialog that
  // cannot save.
  const unsigned char probe[1] = {'L'};
  unsigned char reply[6];
  if (!worker->Ask(probe, 1, reply, sizeof reply)) {
    *error = "cannot work as " + user + " on its settings";
    return nullptr;
  }
  if (!DropToCaller(error)) return nullptr;
  return worker;
}

UserStoreWorker::~UserStoreWorker() {
  close(fd_);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

bool UserStoreWorker::Ask(const unsigned char* request, size_t size, unsigned char* reply, size_t replySize) {
  if (!SendAll(fd_, request, size)) return false;
  return Receive(fd_, reply, replySize) == static_cast<ssize_t>(replySize) && reply[0] == 1;
}

SetupStore UserStoreWorker::Store() {
  SetupStore store;
  store.load = [this] {
    SetupSettings s;
    const unsigned char req[1] = {'L'};
    unsigned char reply[7];
    if (Ask(req, 1, reply, sizeof reply)) {
      s.Beep_On = reply[1];
      s.Beep_From_SysSpeaker = reply[2];
      s.Beep_From_Auduo = reply[3];
      s.Sound_From_WinAPI = reply[4];
      speakerUsable_ = reply[5];
      s.Read_Aloud = reply[6];
    }
    return s;
  };
  store.save = [this](const SetupSettings& s) {
    const unsigned char req[5] = {'S', s.Beep_On, s.Beep_From_SysSpeaker, s.Beep_From_Auduo, s.Sound_From_WinAPI};
    unsigned char reply[1];
    // The worker has logged why; the dialog names whose file it was.
    if (Ask(req, sizeof req, reply, sizeof reply)) return QString();
    return QStringLiteral("the settings of user %1 could not be written (see the system log)")
        .arg(QString::fromStdString(user_));
  };
  store.speakerUsable = [this] { return speakerUsable_; };
  store.saveReadAloud = [this](bool on) {
    const unsigned char req[2] = {'A', static_cast<unsigned char>(on ? 1 : 0)};
    unsigned char reply[1];
    if (Ask(req, sizeof req, reply, sizeof reply)) return QString();
    return QStringLiteral("the settings of user %1 could not be written (see the system log)")
        .arg(QString::fromStdString(user_));
  };
  return store;
}
