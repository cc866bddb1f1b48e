/*
 * Sounds the PC speaker on Linux by writing tone events to the input device that FindSpeakerDevice
 * finds in a folder. Open takes the device once and keeps it until Close or destruction. Tone and
 * Off write nothing while it is closed, and tone_ holds the last pitch sent.
 */
#include "sound/speaker_pcspkr.h"

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>

namespace {

class PcSpeaker : public platform::SpeakerDevice {
 public:
  explicit PcSpeaker(QString inputDir) : inputDir_(std::move(inputDir)) {}
  ~PcSpeaker() override { Close(); }

  bool Open() override {
    if (fd_ >= 0) return true;
    const QString path = platform::FindSpeakerDevice(inputDir_);
    if (path.isEmpty()) return false;
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // A freshly opened device counts as silent, so the next nonzero Tone is always sent.
    tone_ = 0;
    return fd_ >= 0;
  }

  void Close() override {
    if (fd_ < 0) return;
    // Off must run while fd_ is open; once fd_ is -1, Tone writes nothing.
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

std::unique_ptr<platform::SpeakerDevice> MakePcSpeaker(const QString& inputDir) {
  return std::make_unique<PcSpeaker>(inputDir);
}
