#include "sound/speaker_pcspkr.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool TestBit(const unsigned long* bits, int bit) {
  constexpr int kBits = sizeof(unsigned long) * CHAR_BIT;
  return (bits[bit / kBits] >> (bit % kBits)) & 1UL;
}

bool CanSoundTones(const QString& path) {
  int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned long types[(EV_MAX + 1 + sizeof(unsigned long) * CHAR_BIT - 1) / (sizeof(unsigned long) * CHAR_BIT)] = {};
  unsigned long sounds[(SND_MAX + 1 + sizeof(unsigned long) * CHAR_BIT - 1) / (sizeof(unsigned long) * CHAR_BIT)] = {};
  bool ok = ::ioctl(fd, EVIOCGBIT(0, sizeof types), types) >= 0 && TestBit(types, EV_SND) &&
            ::ioctl(fd, EVIOCGBIT(EV_SND, sizeof sounds), sounds) >= 0 && TestBit(sounds, SND_TONE);
  ::close(fd);
  return ok;
}

class PcSpeaker : public platform::SpeakerDevice {
 public:
  explicit PcSpeaker(QString inputDir) : inputDir_(std::move(inputDir)) {}
  ~PcSpeaker() override { Close(); }

  bool Open() override {
    if (fd_ >= 0) return true;
    const QString path = FindSpeakerDevice(inputDir_);
    if (path.isEmpty()) return false;
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    tone_ = 0;
    return fd_ >= 0;
  }

  void Close() override {
    if (fd_ < 0) return;
    Off();
    ::close(fd_);
    fd_ = -1;
  }

  void Tone(uint32_t hz) override {
    if (fd_ < 0 || hz == tone_) return;
    tone_ = hz;
    Send(hz);
  }

  void Off() override { Tone(0); }

 private:
  void Send(uint32_t hertz) {
    input_event ev{};
    ev.type = EV_SND;
    ev.code = SND_TONE;
    ev.value = static_cast<int32_t>(hertz);
    // A tone that cannot be sent is a tone not heard; the signal keeps its
    // timing all the same.
    while (::write(fd_, &ev, sizeof ev) < 0 && errno == EINTR) {
    }
  }

  QString inputDir_;
  int fd_ = -1;
  uint32_t tone_ = 0;  // the pitch sounding now; 0 silent
};

}  // namespace

QString FindSpeakerDevice(const QString& inputDir) {
  QDir byPath(inputDir + QStringLiteral("/by-path"));
  const QStringList named = byPath.entryList({QStringLiteral("*-event-spkr")}, QDir::Files | QDir::System, QDir::Name);
  if (!named.isEmpty()) return byPath.filePath(named.first());
  QDir dir(inputDir);
  const QStringList events = dir.entryList({QStringLiteral("event*")}, QDir::Files | QDir::System, QDir::Name);
  for (const QString& e : events)
    if (CanSoundTones(dir.filePath(e))) return dir.filePath(e);
  return {};
}

std::unique_ptr<platform::SpeakerDevice> MakePcSpeaker(const QString& inputDir) {
  return std::make_unique<PcSpeaker>(inputDir);
}
