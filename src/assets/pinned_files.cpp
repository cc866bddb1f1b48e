/*
 * Keeps one open descriptor for each regular file found directly in a pinned folder, in a
 * process-wide map from cleaned path to descriptor that one mutex guards. PinFolder fills the map,
 * UnpinAll closes and empties it, and Descriptor and Stat look a path up after cleaning it the
 * same way, so a lookup matches only when both sides clean to the same string.
 */
#include "assets/pinned_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>

#include <mutex>
#include <unordered_map>

namespace pinned {
namespace {

struct Pins {
  std::mutex mutex;
  std::unordered_map<QString, int> fds;  // clean path -> descriptor
};

Pins& ThePins() {
  static Pins pins;
  return pins;
}

}  // namespace

void PinFolder(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  const QByteArray native = QFile::encodeName(clean);
  const int dirFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return;
  }
  Pins& pins = ThePins();
  const std::lock_guard<std::mutex> lock(pins.mutex);
  while (const dirent* e = readdir(dir)) {
    // Skips every dot-named entry: . and .. as well as hidden files.
    if (e->d_name[0] == '.') continue;
    // Opened relative to the folder as it was opened, so that a folder
    // replaced meanwhile cannot mix two versions; O_NONBLOCK keeps a FIFO
    // planted there from holding the start.
    const int fd = openat(dirFd, e->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st {};
    const QString path = clean + QLatin1Char('/') + QFile::decodeName(e->d_name);
    // Only regular files are kept; a path already pinned keeps its first descriptor and the new
    // one is closed.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || pins.fds.count(path) != 0) {
      ::close(fd);
      continue;
    }
    pins.fds.emplace(path, fd);
  }
  // Also closes dirFd, which fdopendir took over.
  closedir(dir);
}

void UnpinAll() {
  Pins& pins = ThePins();
  const std::lock_guard<std::mutex> lock(pins.mutex);
  for (const auto& [path, fd] : pins.fds) ::close(fd);
  pins.fds.clear();
}

int Descriptor(const QString& path) {
  Pins& pins = ThePins();
  const std::lock_guard<std::mutex> lock(pins.mutex);
  if (pins.fds.empty()) return -1;
  const auto it = pins.fds.find(QDir::cleanPath(path));
  return it == pins.fds.end() ? -1 : it->second;
}

bool Stat(const QString& path, struct stat* st) {
  const int fd = Descriptor(path);
  if (fd >= 0) return fstat(fd, st) == 0;
  return ::stat(QFile::encodeName(path).constData(), st) == 0;
}

}  // namespace pinned
