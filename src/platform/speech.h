#pragma once
// Texts spoken aloud by the system's speech service. The screens reach it
// through platform::services().speech; main() installs the one on Qt's
// text-to-speech (sound/speech_qt.h), tests a recording fake.
//
// Every call returns at once, whatever the service does: a service that
// hangs delays what it says, never a key, a page or the clock.
#include <QString>

namespace platform {

class Speech {
 public:
  virtual ~Speech() = default;
  // Connects to the service in the background. Until it has answered with
  // a Russian voice, Available is false and Say says nothing.
  virtual void Start() = 0;
  virtual bool Available() const = 0;
  // Says text from its beginning, cutting off whatever was being said.
  virtual void Say(const QString& text) = 0;
  // Silence: what is being said stops, nothing waiting is said.
  virtual void Stop() = 0;
};

}  // namespace platform
