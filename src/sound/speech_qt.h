#pragma once
// Texts read aloud through Qt's text-to-speech on speech-dispatcher, whose
// Russian voice (espeak-ng) runs as a process of its own. The service is
// reached from a thread of its own, so that a service that hangs or is slow
// to start never holds up the learner's screen.
#include <functional>
#include <memory>

#include "platform/speech.h"

namespace speech {

struct Options {
  // The text-to-speech engine (Qt's plugin name).
  QString engine = QStringLiteral("speechd");
  // The ALSA device whose absence means there is nothing to hear.
  QString soundDevice = QStringLiteral("default");
  // Called on the service's thread whenever speech begins (true) and
  // ends (false) (benchmarks).
  std::function<void(bool)> speaking;
};

std::unique_ptr<platform::Speech> MakeQtSpeech(Options options = {});

}  // namespace speech
