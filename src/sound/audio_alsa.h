#pragma once
// The sound output on Linux: ALSA, blocking writes and drain.
#include <memory>
#include <string>

#include "platform/audio.h"

// device: an ALSA PCM name; "default" follows the system's choice. With no
// sound device every call still takes its sound's length, in silence.
std::unique_ptr<platform::AudioOutput> MakeAlsaAudio(const std::string& device = "default");
