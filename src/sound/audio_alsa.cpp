#include "sound/audio_alsa.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/stop.h"
#include "sound/audio_wav.h"

namespace {

using Clock = std::chrono::steady_clock;

// ALSA reports a missing device on stderr; the program runs on in silence
// and says nothing.
void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// A stopped program does not wait for the rest of a signal.
void SleepUntil(Clock::time_point end) { platform::SleepUnlessStopped(end); }

class AlsaAudio : public platform::AudioOutput {
 public:
  explicit AlsaAudio(std::string device) : device_(std::move(device)) { snd_lib_error_set_handler(SilentAlsaErrors); }
  ~AlsaAudio() override { Stop(); }

  bool PlayWav(const QByteArray& wav, bool wait) override {
    Stop();
    std::optional<WavPcm> pcm = ParseWav(wav);
    if (!pcm) return false;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(pcm->DurationMs());
    const snd_pcm_format_t format = pcm->bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // Without waiting, the whole sound must fit the buffer so that it
    // plays on from there while the program goes on.
    const unsigned latencyUs = wait ? 100000u : (pcm->DurationMs() + 200u) * 1000u;
    snd_pcm_t* handle = Open(format, pcm->channels, pcm->sampleRate, latencyUs);
    if (handle && Write(handle, pcm->samples.constData(), pcm->Frames(), pcm->FrameBytes())) {
      if (!wait) {
        if (snd_pcm_state(handle) == SND_PCM_STATE_PREPARED) snd_pcm_start(handle);
        background_ = handle;
        return true;
      }
      snd_pcm_drain(handle);
    }
    if (handle) snd_pcm_close(handle);
    if (wait) SleepUntil(end);
    return true;
  }

  void Beep(uint32_t frequency, uint32_t ms) override {
    Stop();
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    constexpr unsigned kRate = 22050;
    const uint32_t frames = static_cast<uint32_t>(uint64_t(kRate) * ms / 1000);
    QByteArray samples(static_cast<qsizetype>(frames), char(128));
    if (frequency > 0) {
      // A square wave: high for the first half of each period.
      for (uint32_t i = 0; i < frames; ++i) {
        const double phase = std::fmod(double(i) * frequency / kRate, 1.0);
        samples[i] = static_cast<char>(phase < 0.5 ? 128 + 40 : 128 - 40);
      }
    }
    if (snd_pcm_t* handle = Open(SND_PCM_FORMAT_U8, 1, kRate, 100000)) {
      if (Write(handle, samples.constData(), frames, 1)) snd_pcm_drain(handle);
      snd_pcm_close(handle);
    }
    SleepUntil(end);
  }

  void Stop() override {
    if (!background_) return;
    snd_pcm_drop(background_);
    snd_pcm_close(background_);
    background_ = nullptr;
  }

 private:
  snd_pcm_t* Open(snd_pcm_format_t format, unsigned channels, unsigned rate, unsigned latencyUs) {
    snd_pcm_t* handle = nullptr;
    // Opened without blocking, so that a device held by another program
    // fails at once instead of stalling the signal.
    if (snd_pcm_open(&handle, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    if (snd_pcm_nonblock(handle, 0) < 0 ||
        snd_pcm_set_params(handle, format, SND_PCM_ACCESS_RW_INTERLEAVED, channels, rate, 1, latencyUs) < 0) {
      snd_pcm_close(handle);
      return nullptr;
    }
    return handle;
  }

  static bool Write(snd_pcm_t* handle, const char* data, uint32_t frames, uint32_t frameBytes) {
    // In pieces, so that a stop ends the signal within one of them.
    constexpr uint32_t kPiece = 1024;
    while (frames > 0) {
      if (platform::StopRequested()) {
        snd_pcm_drop(handle);
        return false;
      }
      snd_pcm_sframes_t n = snd_pcm_writei(handle, data, std::min(frames, kPiece));
      if (n < 0) {
        if (snd_pcm_recover(handle, static_cast<int>(n), 1) < 0) return false;
        continue;
      }
      if (n == 0) return false;
      data += static_cast<size_t>(n) * frameBytes;
      frames -= static_cast<uint32_t>(n);
    }
    return true;
  }

  std::string device_;
  snd_pcm_t* background_ = nullptr;
};

}  // namespace

std::unique_ptr<platform::AudioOutput> MakeAlsaAudio(const std::string& device) {
  return std::make_unique<AlsaAudio>(device);
}
