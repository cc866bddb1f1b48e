// soundsynth <parameters.sound> <out.wav>
// Renders one signal from its parameter file into an 8-bit mono WAV.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "synth.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: soundsynth <parameters.sound> <out.wav>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "soundsynth: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  soundsynth::Sound sound;
  std::string error;
  if (!soundsynth::ParseSound(text.str(), sound, error)) {
    std::fprintf(stderr, "soundsynth: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const auto wav = soundsynth::EncodeWav8(soundsynth::Render(sound));
  // Written under a temporary name and renamed, so a failed run never
  // leaves a half-written file that the build would take as up to date.
  const std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    if (!out) {
      std::fprintf(stderr, "soundsynth: cannot write %s\n", tmp.c_str());
      std::remove(tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "soundsynth: cannot write %s\n", argv[2]);
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
