#include "sound/speaker_pcspkr.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

namespace {

constexpr uint32_t kTimerClock = 1193181;

class PcSpeaker : public platform::SpeakerDevice {
 public:
  explicit PcSpeaker(QString inputDir) : inputDir_(std::move(inputDir)) {}
  ~PcSpeaker() override { Close(); }

  bool Open() override {
    if (fd_ >= 0) return true;
    const QString path = platform::FindSpeakerDevice(inputDir_);
    if (path.isEmpty()) return false;
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    model_ = SpeakerPortModel{};
    return fd_ >= 0;
  }

  void Close() override {
    if (fd_ < 0) return;
    if (model_.Tone() != 0) Send(0);
    ::close(fd_);
    fd_ = -1;
  }

  uint16_t In(uint16_t port) override { return fd_ >= 0 ? model_.In(port) : 0; }

  void Out(uint16_t port, uint16_t value) override {
    if (fd_ < 0) return;
    if (std::optional<uint32_t> tone = model_.Out(port, value)) Send(*tone);
  }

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
  SpeakerPortModel model_;
};

}  // namespace

uint16_t SpeakerPortModel::In(uint16_t port) const { return port == 0x61 ? gate_ : 0; }

uint32_t SpeakerPortModel::Tone() const {
  // Bit 0 gates the counter, bit 1 connects it to the speaker: both, or
  // the speaker stays silent.
  if ((gate_ & 3) != 3 || divisor_ == 0) return 0;
  return kTimerClock / divisor_;
}

std::optional<uint32_t> SpeakerPortModel::Out(uint16_t port, uint16_t value) {
  const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
  switch (port) {
    case 0x61:
      gate_ = byte;
      break;
    case 0x43:
      // A control word for channel 2 (bits 7-6 = 10) restarts its count:
      // the counter waits for a whole new divisor.
      if ((byte & 0xC0) == 0x80) {
        highByteNext_ = false;
        divisor_ = 0;
      }
      break;
    case 0x42:
      if (!highByteNext_) {
        lowByte_ = byte;
        highByteNext_ = true;
      } else {
        const uint32_t count = lowByte_ | (uint32_t(byte) << 8);
        divisor_ = count == 0 ? 65536 : count;  // a count of 0 means 65536
        highByteNext_ = false;
      }
      break;
    default:
      break;
  }
  const uint32_t tone = Tone();
  if (tone == tone_) return std::nullopt;
  tone_ = tone;
  return tone;
}

std::unique_ptr<platform::SpeakerDevice> MakePcSpeaker(const QString& inputDir) {
  return std::make_unique<PcSpeaker>(inputDir);
}
