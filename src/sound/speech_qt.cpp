#include "sound/speech_qt.h"

#include <alsa/asoundlib.h>

#include <QLocale>
#include <QPointer>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>
#include <atomic>

#include "platform/system_log.h"

namespace speech {
namespace {

// The end of the program does not wait longer than this for a service that
// does not answer: its thread is then left to the process's end.
constexpr unsigned long kEndWaitMs = 200;

// Whether the device opens at all (busy counts as there).
bool SoundDeviceThere(const QString& device) {
  snd_pcm_t* handle = nullptr;
  const int rc = snd_pcm_open(&handle, device.toUtf8().constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (rc == 0) {
    snd_pcm_close(handle);
    return true;
  }
  return rc == -EBUSY;
}

void LogUnavailable(const QString& why) {
  platform::SystemLog(platform::LogPriority::Warning, QStringLiteral("read aloud: off, ") + why);
}

// Lives on the service's thread; everything the service may block in runs
// here.
class Voice : public QObject {
 public:
  Voice(Options options, std::atomic<bool>& available, std::atomic<quint64>& latest)
      : options_(std::move(options)), available_(available), latest_(latest) {}

  void Open() {
    if (!SoundDeviceThere(options_.soundDevice)) {
      LogUnavailable(QStringLiteral("no sound device (%1)").arg(options_.soundDevice));
      return;
    }
    if (!QTextToSpeech::availableEngines().contains(options_.engine)) {
      LogUnavailable(QStringLiteral("no text-to-speech engine \"%1\"").arg(options_.engine));
      return;
    }
    tts_ = new QTextToSpeech(options_.engine, this);
    if (tts_->state() == QTextToSpeech::Error) {
      LogUnavailable(QStringLiteral("the speech service does not answer: ") + tts_->errorString());
      return;
    }
    QLocale russian;
    bool found = false;
    for (const QLocale& l : tts_->availableLocales()) {
      if (l.language() == QLocale::Russian) {
        russian = l;
        found = true;
        break;
      }
    }
    if (!found) {
      LogUnavailable(QStringLiteral("the speech service has no Russian voice"));
      return;
    }
    tts_->setLocale(russian);
    connect(tts_, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State s) {
      // A service lost on the way: the screens stop offering to read.
      if (s == QTextToSpeech::Error) available_ = false;
      if (options_.speaking && (s == QTextToSpeech::Speaking || s == QTextToSpeech::Ready))
        options_.speaking(s == QTextToSpeech::Speaking);
    });
    available_ = true;
  }

  // A request overtaken by a newer one is dropped: after a hang only the
  // newest text is said.
  void Say(quint64 seq, const QString& text) {
    if (!tts_ || seq != latest_.load()) return;
    tts_->stop();
    tts_->say(text);
  }
  void Silence(quint64 seq) {
    if (!tts_ || seq != latest_.load()) return;
    tts_->stop();
  }

 private:
  Options options_;
  std::atomic<bool>& available_;
  std::atomic<quint64>& latest_;
  QPointer<QTextToSpeech> tts_;
};

class QtSpeech : public platform::Speech {
 public:
  explicit QtSpeech(Options options) : options_(std::move(options)) {}

  ~QtSpeech() override {
    if (!thread_) return;
    Stop();
    thread_->quit();
    if (thread_->wait(kEndWaitMs)) {
      delete thread_;
      return;
    }
    // The service hangs: the thread and its voice are left to the end of
    // the process rather than holding the program's end.
    thread_ = nullptr;
  }

  void Start() override {
    if (thread_) return;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("speech"));
    voice_ = new Voice(options_, available_, latest_);
    voice_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, voice_, &QObject::deleteLater);
    thread_->start();
    Voice* v = voice_;
    QMetaObject::invokeMethod(
        v, [v] { v->Open(); }, Qt::QueuedConnection);
  }

  bool Available() const override { return available_; }

  void Say(const QString& text) override {
    if (!available_) return;
    const quint64 seq = ++latest_;
    Voice* v = voice_;
    QMetaObject::invokeMethod(
        v, [v, seq, text] { v->Say(seq, text); }, Qt::QueuedConnection);
  }

  void Stop() override {
    if (!available_) return;
    const quint64 seq = ++latest_;
    Voice* v = voice_;
    QMetaObject::invokeMethod(
        v, [v, seq] { v->Silence(seq); }, Qt::QueuedConnection);
  }

 private:
  Options options_;
  QThread* thread_ = nullptr;
  Voice* voice_ = nullptr;
  std::atomic<bool> available_{false};
  std::atomic<quint64> latest_{0};
};

}  // namespace

std::unique_ptr<platform::Speech> MakeQtSpeech(Options options) {
  return std::make_unique<QtSpeech>(std::move(options));
}

}  // namespace speech
