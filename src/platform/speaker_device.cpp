/*
 * Finds the PC speaker's input-event device, either by its by-path name or by probing event
 * devices for the tone capability. It also checks whether this process may open that device for
 * writing.
 */
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <climits>

#include "platform/speaker.h"

namespace platform {

namespace {

// The kernel packs capability bits into unsigned long words. With 64-bit longs, bit 70 is word 1,
// shift 6.
bool TestBit(const unsigned long* bits, int bit) {
  constexpr int kBits = sizeof(unsigned long) * CHAR_BIT;
  return (bits[bit / kBits] >> (bit % kBits)) & 1UL;
}

bool CanSoundTones(const QString& path) {
  // Probing needs only the capability ioctls, so read-only and non-blocking is enough.
  int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // Sized to round (EV_MAX + 1) bits up to whole longs, so every event type has its bit.
  unsigned long types[(EV_MAX + 1 + sizeof(unsigned long) * CHAR_BIT - 1) / (sizeof(unsigned long) * CHAR_BIT)] = {};
  unsigned long sounds[(SND_MAX + 1 + sizeof(unsigned long) * CHAR_BIT - 1) / (sizeof(unsigned long) * CHAR_BIT)] = {};
  // The short-circuit order asks for sound codes only once the device reports the sound event type
  // at all.
  bool ok = ::ioctl(fd, EVIOCGBIT(0, sizeof types), types) >= 0 && TestBit(types, EV_SND) &&
            ::ioctl(fd, EVIOCGBIT(EV_SND, sizeof sounds), sounds) >= 0 && TestBit(sounds, SND_TONE);
  ::close(fd);
  return ok;
}

}  // namespace

QString FindSpeakerDevice(const QString& inputDir) {
  QDir byPath(inputDir + QStringLiteral("/by-path"));
  // QDir::System is needed because device nodes are not regular files, and QDir::Files alone skips
  // them.
  const QStringList named = byPath.entryList({QStringLiteral("*-event-spkr")}, QDir::Files | QDir::System, QDir::Name);
  // A by-path speaker name is trusted without probing, and the first one in name order wins.
  if (!named.isEmpty()) return byPath.filePath(named.first());
  QDir dir(inputDir);
  const QStringList events = dir.entryList({QStringLiteral("event*")}, QDir::Files | QDir::System, QDir::Name);
  for (const QString& e : events)
    if (CanSoundTones(dir.filePath(e))) return dir.filePath(e);
  return {};
}

bool CanOpenSpeakerDevice(const QString& inputDir) {
  const QString path = FindSpeakerDevice(inputDir);
  if (path.isEmpty()) return false;
  // Opened as the speaker's driver opens it, to learn what this user may.
  int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace platform
