#pragma once
// Additive synthesiser for the program's short signals. A sound is a list of
// notes on a fixed timeline; each note is a sum of harmonics kept below the
// Nyquist frequency (so nothing aliases), shaped by an attack/decay/release
// envelope, with an optional pitch glide and vibrato.
#include <cstdint>
#include <string>
#include <vector>

namespace soundsynth {

constexpr int kSampleRate = 22050;

struct Note {
  double start = 0;          // seconds from the beginning of the sound
  double duration = 0.1;     // seconds, release included
  double freq = 440;         // Hz at the start
  double freqEnd = 0;        // Hz at the end (exponential glide); 0: no glide
  double amp = 1.0;          // relative loudness
  double attack = 0.005;     // seconds to full level
  double decay = 0.0;        // seconds from full level down to sustain
  double sustain = 1.0;      // level held after the decay
  double release = 0.02;     // seconds of fade at the note's end
  double vibratoRate = 0;    // Hz
  double vibratoDepth = 0;   // semitones, peak
  double tremoloRate = 0;    // Hz: reed flutter
  double tremoloDepth = 0;   // 0..1
  double phaseSpread = 0;    // 0: harmonics start in phase; 1: Schroeder phases
  std::vector<double> harmonics{1.0};  // weight of harmonic 1, 2, 3, ...
};

struct Sound {
  double length = 0;   // seconds; the file holds round(length x rate) samples
  double peak = 0.85;  // the loudest sample, as a fraction of full scale
  double fade = 0.005; // seconds of fade-in and fade-out at the file's ends
  std::vector<Note> notes;
};

// Parses a parameter file (see data/sounds/README.md). On error returns false
// and sets error to a message naming the line.
bool ParseSound(const std::string& text, Sound& sound, std::string& error);

// Renders the sound to samples in -1..1.
std::vector<double> Render(const Sound& sound);

// 8-bit unsigned mono PCM (silence is 128), RIFF/WAVE with a pad byte after
// an odd-sized data chunk, as RIFF requires.
std::vector<uint8_t> EncodeWav8(const std::vector<double>& samples);

}  // namespace soundsynth
