#pragma once
// The PC speaker on Linux: the input device with EV_SND/SND_TONE. A tone
// event goes out only when the pitch changes; 0 silences.
#include <QString>
#include <memory>

#include "platform/speaker.h"

std::unique_ptr<platform::SpeakerDevice> MakePcSpeaker(const QString& inputDir = QStringLiteral("/dev/input"));
