#include "sound/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

namespace soundstore {

namespace {

// Larger files are no settings file of ours; they are neither parsed nor
// replaced.
constexpr qint64 kMaxFileSize = 1 << 20;
// As many links as the kernel itself follows before it gives up.
constexpr int kMaxLinks = 40;

// What LoadBoolSettings promises, from a file already taken apart.
void ApplyReads(const RegKeyView& key, std::span<const BoolSetting> settings) {
  if (!key.KeyExists()) return;
  for (const BoolSetting& s : settings) {
    ValueRead r = key.Read(QString::fromLatin1(s.name));
    if (r.kind == ValueKind::Missing) continue;
    if (r.kind == ValueKind::Other) return;
    *s.value = r.value != 0;
  }
}

Dwords AsDwords(std::span<const BoolSetting> settings) {
  Dwords dwords;
  for (const BoolSetting& s : settings) dwords.emplace_back(QString::fromLatin1(s.name), *s.value ? 1u : 0u);
  return dwords;
}

// ---- The file ----

enum class FileState { Missing, Read, Unreadable };

FileState ReadFileState(const QByteArray& native, QByteArray& out, mode_t* mode = nullptr) {
  out.clear();
  // Non-blocking, so that a FIFO in the file's place cannot hang the program.
  int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
    ::close(fd);
    return FileState::Unreadable;
  }
  if (mode) *mode = st.st_mode & 07777;
  out.reserve(st.st_size);
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      out.clear();
      return FileState::Unreadable;
    }
    if (n == 0) break;
    out.append(buf, n);
    if (out.size() > kMaxFileSize) {
      ::close(fd);
      out.clear();
      return FileState::Unreadable;
    }
  }
  ::close(fd);
  return FileState::Read;
}

bool WriteAll(int fd, const QByteArray& data) {
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

QByteArray FolderOf(const QByteArray& native) {
  const qsizetype slash = native.lastIndexOf('/');
  if (slash < 0) return ".";
  return slash == 0 ? QByteArray("/") : native.left(slash);
}

QByteArray NameOf(const QByteArray& native) { return native.mid(native.lastIndexOf('/') + 1); }

// The file that path ends at after its symbolic links, so that a write
// replaces that file and leaves the links as the operator made them. It
// need not exist (a dangling link is written through, as a shell's ">"
// would). nullopt for a loop of links or a path that cannot be looked at.
std::optional<QByteArray> FinalTarget(QByteArray path) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return errno == ENOENT ? std::optional(path) : std::nullopt;
    if (!S_ISLNK(st.st_mode)) return path;
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), target.data(), target.size());
    if (n <= 0 || n >= target.size()) return std::nullopt;
    target.truncate(n);
    path = target.startsWith('/') ? target : FolderOf(path) + "/" + target;
  }
  return std::nullopt;
}

// Temporary files are ".<name>.tmp-" and 16 random hex digits: a name no
// person picks, in a folder listing out of sight, and made by this writer
// alone (O_EXCL). Only files of exactly that form are ever removed.
constexpr char kTempMark[] = ".tmp-";
constexpr int kTempDigits = 16;

bool IsOurTemporary(const QByteArray& entry, const QByteArray& name) {
  const QByteArray prefix = "." + name + kTempMark;
  if (!entry.startsWith(prefix) || entry.size() != prefix.size() + kTempDigits) return false;
  for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Called with the lock held, so no writer is at work: a temporary file of
// ours that is still there was left by a writer that was killed.
void RemoveLeftovers(const QByteArray& folder, const QByteArray& name) {
  QDir dir(QFile::decodeName(folder));
  const QString pattern = QFile::decodeName("." + name + kTempMark) + QStringLiteral("*");
  for (const QString& entry : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
    const QByteArray native = QFile::encodeName(entry);
    if (!IsOurTemporary(native, name)) continue;
    const QByteArray full = folder + "/" + native;
    struct stat st {};
    if (::lstat(full.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      ::unlink(full.constData());
  }
}

// Keeps the file at target under "<name>.unreadable-<UTC time>" in its
// folder before it is replaced. The time goes down to the nanosecond, and
// the name is taken only when free (a hard link, or a rename that refuses
// to replace), with "-2", "-3", … when it is not: an earlier one is never
// overwritten; a file whose text one of them holds already is not kept
// again. false when the file could not be kept.
bool KeepUnreadable(const QByteArray& target, const QByteArray& content) {
  // A copy with the same text is kept already (a start on a full disk
  // that could not replace the file tries again on every start).
  const QByteArray folder = FolderOf(target);
  const QString pattern = QFile::decodeName(NameOf(target) + ".unreadable-") + QStringLiteral("*");
  for (const QString& entry : QDir(QFile::decodeName(folder)).entryList({pattern}, QDir::Files | QDir::Hidden)) {
    QByteArray kept;
    if (ReadFileState(folder + "/" + QFile::encodeName(entry), kept) == FileState::Read && kept == content) return true;
  }
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  ::gmtime_r(&now.tv_sec, &utc);
  char stamp[48];
  const size_t len = ::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
  std::snprintf(stamp + len, sizeof stamp - len, ".%09ldZ", static_cast<long>(now.tv_nsec));
  const QByteArray base = target + ".unreadable-" + stamp;
  for (int n = 1; n <= 1000; ++n) {
    const QByteArray aside = n == 1 ? base : base + "-" + QByteArray::number(n);
    // A second name for the file: the settings file stays in place until
    // the new one replaces it.
    if (::link(target.constData(), aside.constData()) == 0) return true;
    if (errno == EEXIST) continue;
    // A file system without hard links: move it, never over another file.
    if (::renameat2(AT_FDCWD, target.constData(), AT_FDCWD, aside.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    return false;
  }
  return false;
}

// Writes text to a new temporary file beside target and renames it over
// target. The new file gets mode, or for a file that did not exist
// (kNewFile) what the umask gives a new file.
constexpr mode_t kNewFile = static_cast<mode_t>(-1);
bool ReplaceFile(const QByteArray& target, const QByteArray& text, mode_t mode) {
  const QByteArray folder = FolderOf(target);
  const QByteArray stem = folder + "/." + NameOf(target) + kTempMark;
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = stem + QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(kTempDigits, '0');
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode == kNewFile ? 0666 : 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool written = (mode == kNewFile || ::fchmod(fd, mode) == 0) && WriteAll(fd, text) && ::fsync(fd) == 0;
  written = (::close(fd) == 0) && written;
  if (!written || ::rename(temp.constData(), target.constData()) != 0) {
    const int error = errno;  // the reason, for the caller
    ::unlink(temp.constData());
    errno = error;
    return false;
  }
  // Make the rename itself durable.
  int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

// How long a start waits for another writer's lock before it goes on
// without it, and what may end the wait sooner.
std::chrono::milliseconds g_lockWait{2000};
bool (*g_stopWaiting)() = nullptr;

// Takes the writers' lock on fd, waiting at most g_lockWait; polled, so
// that the wait ends at once when g_stopWaiting says so.
bool TakeLock(int fd) {
  const auto end = std::chrono::steady_clock::now() + g_lockWait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if ((g_stopWaiting && g_stopWaiting()) || std::chrono::steady_clock::now() >= end) return false;
    ::usleep(10000);
  }
}

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Reads the file once, hands what it says to decide (nullptr when there is
// no file or it cannot be read) and stores the values decide gives. With
// the lock beside path held throughout; without it, only the reading is
// done.
Outcome ReadThenWrite(const QString& path, const std::function<Dwords(const RegKeyView*)>& decide) {
  const QByteArray native = QFile::encodeName(path);
  Outcome result;
  // The lock lives in a file of its own: the settings file is replaced by
  // each write, so a lock on it would not hold across writers.
  int lockFd = -1;
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    result.problem = QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath());
  } else {
    lockFd = ::open((native + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
      result.problem = QStringLiteral("cannot open the lock file %1.lock: %2").arg(path, ErrorText(errno));
    } else if (!TakeLock(lockFd)) {
      result.problem = QStringLiteral(
                           "the lock %1.lock is held by another program; the file is read without it "
                           "and not written")
                           .arg(path);
      ::close(lockFd);
      lockFd = -1;
    }
  }
  QByteArray old;
  mode_t mode = 0;
  const std::optional<QByteArray> target = FinalTarget(native);
  const FileState state = target ? ReadFileState(*target, old, &mode) : FileState::Unreadable;
  const RegKeyView doc(old);
  const Dwords dwords = decide(state == FileState::Read ? &doc : nullptr);

  // A file that exists but cannot be read is left alone rather than
  // replaced by one that would lose what it holds.
  if (lockFd >= 0 && state == FileState::Unreadable) {
    result.problem = QStringLiteral(
                         "%1 cannot be read (not a file, a loop of links, larger than %2 bytes, or no "
                         "permission); it is left as it is")
                         .arg(path)
                         .arg(kMaxFileSize);
  } else if (lockFd >= 0) {
    RemoveLeftovers(FolderOf(*target), NameOf(*target));
    const std::optional<QByteArray> rewritten = doc.Rewritten(dwords);
    if (!rewritten) {
      // The file as read holds these values already.
      result.ok = true;
    } else {
      const QByteArray& bytes = *rewritten;
      // Text that is no registry file is replaced, as the registry editor
      // could not import it either; but what an operator wrote there is
      // kept under a name that says why.
      const bool foreign = state == FileState::Read && !doc.FileValid() && !old.isEmpty();
      const mode_t keepMode = state == FileState::Read ? mode : kNewFile;
      if (bytes.size() > kMaxFileSize) {
        // It could never be read back: every later start would lose the
        // settings.
        result.problem = QStringLiteral("%1 is not written: it would grow to %2 bytes, over the limit of %3")
                             .arg(path)
                             .arg(bytes.size())
                             .arg(kMaxFileSize);
      } else if (foreign && !KeepUnreadable(*target, old)) {
        result.problem =
            QStringLiteral("%1 is not in registry format and cannot be kept aside: %2; it is left as it is")
                .arg(path, ErrorText(errno));
      } else if (!ReplaceFile(*target, bytes, keepMode)) {
        result.problem = QStringLiteral("cannot write %1: %2").arg(path, ErrorText(errno));
      } else {
        result.ok = true;
      }
    }
  }
  if (lockFd >= 0) ::close(lockFd);  // releases the lock
  return result;
}

}  // namespace

void SetLockWait(std::chrono::milliseconds limit, bool (*stopWaiting)()) {
  g_lockWait = limit;
  g_stopWaiting = stopWaiting;
}

QString SettingsFilePath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/Tarvonel/Brimvale.reg");
}

std::optional<QByteArray> ReadSettingsFile(const QString& path) {
  QByteArray bytes;
  if (ReadFileState(QFile::encodeName(path), bytes) != FileState::Read) return std::nullopt;
  return bytes;
}

Outcome WriteDwords(const QString& path, const Dwords& dwords) {
  return ReadThenWrite(path, [&](const RegKeyView*) { return dwords; });
}

void LoadBoolSettings(const QString& path, std::span<const BoolSetting> settings) {
  std::optional<QByteArray> bytes = ReadSettingsFile(path);
  if (!bytes) return;
  ApplyReads(RegKeyView(*bytes), settings);
}

Outcome SaveBoolSettings(const QString& path, std::span<const BoolSetting> settings) {
  return WriteDwords(path, AsDwords(settings));
}

Outcome LoadAndSaveBoolSettings(const QString& path, std::span<const BoolSetting> read,
                                std::span<const BoolSetting> write) {
  return ReadThenWrite(path, [&](const RegKeyView* d) {
    if (d) ApplyReads(*d, read);
    return AsDwords(write);
  });
}

}  // namespace soundstore
