/*
 * Turns a line-based sound description into 8-bit mono PCM WAV bytes in three steps. ParseSound
 * fills a Sound with its notes and checks the ranges that Render relies on: positive durations,
 * attack plus release within the note, and a fade that fits twice in the length. Render adds each
 * note's harmonics into floating-point samples at kSampleRate, scales the result so its largest
 * magnitude equals the sound's peak, and fades both ends. EncodeWav8 then clamps each sample to
 * -1..1 and writes the RIFF header and the data.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace soundsynth {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Entry k-1 is the weight of harmonic k. Square uses 1/k on odd k, triangle 1/k² on odd k, and saw
// 1/k on all k; at k=3 that gives 1/3, 1/9 and 1/3. An unknown name sets ok to false and returns
// an empty list.
std::vector<double> Preset(const std::string& name, bool& ok) {
  ok = true;
  std::vector<double> h;
  if (name == "sine") return {1.0};
  if (name == "square" || name == "saw" || name == "triangle") {
    for (int k = 1; k <= 40; ++k) {
      double w = 0;
      if (name == "saw") w = 1.0 / k;
      else if (k % 2 == 1) w = name == "square" ? 1.0 / k : 1.0 / (double(k) * k);
      h.push_back(w);
    }
    return h;
  }
  if (name == "reed") {
    // A squeezed rubber bulb through a reed: bright and buzzy, strongest
    // around the 3rd to 6th harmonic.
    for (int k = 1; k <= 30; ++k) h.push_back(std::pow(k, 0.6) * std::exp(-k / 5.0));
    return h;
  }
  if (name == "brass") {
    // The fundamental has weight 1, and each later harmonic is about 0.78 (e^-1/4) of the one
    // before.
    for (int k = 1; k <= 24; ++k) h.push_back(std::exp(-(k - 1) / 4.0));
    return h;
  }
  ok = false;
  return h;
}

// The whole string must be consumed and the value must be finite, so "1x", "inf", "nan" and "" are
// all refused.
bool ParseNumber(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(v);
}

}  // namespace

// Resets the Sound first, so a failed parse never keeps values from an earlier call. Error
// messages carry the 1-based line number; the final checks report the last line read.
bool ParseSound(const std::string& text, Sound& sound, std::string& error) {
  sound = Sound{};
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string key;
    if (!(words >> key)) continue;
    if (key == "length" || key == "peak" || key == "fade") {
      std::string v;
      double d;
      if (!(words >> v) || !ParseNumber(v, d)) return fail(key + " needs a number");
      (key == "length" ? sound.length : key == "peak" ? sound.peak : sound.fade) = d;
      continue;
    }
    if (key != "note") return fail("unknown keyword '" + key + "'");
    // Settings are applied left to right, so a later wave=, harmonics= or numeric setting replaces
    // an earlier one on the same line.
    Note n;
    std::string pair;
    while (words >> pair) {
      auto eq = pair.find('=');
      if (eq == std::string::npos) return fail("expected name=value, got '" + pair + "'");
      const std::string name = pair.substr(0, eq), value = pair.substr(eq + 1);
      if (name == "wave") {
        bool ok;
        n.harmonics = Preset(value, ok);
        if (!ok) return fail("unknown wave '" + value + "'");
        continue;
      }
      if (name == "harmonics") {
        n.harmonics.clear();
        std::istringstream list(value);
        std::string item;
        while (std::getline(list, item, ',')) {
          double w;
          if (!ParseNumber(item, w)) return fail("bad harmonic weight '" + item + "'");
          n.harmonics.push_back(w);
        }
        if (n.harmonics.empty()) return fail("harmonics needs weights");
        continue;
      }
      // "to" sets freqEnd; it may stay 0, which Render treats as no glide.
      static const std::map<std::string, double Note::*> fields = {
          {"start", &Note::start},         {"dur", &Note::duration},
          {"freq", &Note::freq},           {"to", &Note::freqEnd},
          {"amp", &Note::amp},             {"attack", &Note::attack},
          {"decay", &Note::decay},         {"sustain", &Note::sustain},
          {"release", &Note::release},     {"vibrato", &Note::vibratoRate},
          {"vibdepth", &Note::vibratoDepth}, {"tremolo", &Note::tremoloRate},
          {"tremdepth", &Note::tremoloDepth}, {"spread", &Note::phaseSpread}};
      auto f = fields.find(name);
      if (f == fields.end()) return fail("unknown note setting '" + name + "'");
      double d;
      if (!ParseNumber(value, d)) return fail(name + " needs a number");
      n.*(f->second) = d;
    }
    if (n.start < 0 || n.duration <= 0 || n.freq <= 0 || n.freqEnd < 0 || n.attack < 0 || n.decay < 0 ||
        n.release < 0 || n.attack + n.release > n.duration)
      return fail("note times and frequencies must be positive, attack + release within dur");
    sound.notes.push_back(n);
  }
  if (!(sound.length > 0) || sound.length > 10) return fail("length must be between 0 and 10 seconds");
  if (!(sound.peak > 0 && sound.peak <= 1)) return fail("peak must be in (0, 1]");
  if (sound.fade < 0 || 2 * sound.fade > sound.length) return fail("fade must fit twice in the length");
  if (sound.notes.empty()) return fail("a sound needs at least one note");
  for (const Note& n : sound.notes)
    if (n.start + n.duration > sound.length + 1e-9) return fail("a note runs past the sound's length");
  return true;
}

// Notes mix additively into one buffer. Normalisation happens only after every note is summed, so
// each note's amp only sets its level relative to the others.
std::vector<double> Render(const Sound& sound) {
  const size_t count = static_cast<size_t>(std::llround(sound.length * kSampleRate));
  std::vector<double> out(count, 0.0);
  const double nyquist = kSampleRate / 2.0;
  for (const Note& n : sound.notes) {
    const size_t first = static_cast<size_t>(std::llround(n.start * kSampleRate));
    const size_t len = static_cast<size_t>(std::llround(n.duration * kSampleRate));
    double phase = 0;  // of the fundamental, in cycles
    // Each note has its own phase accumulator, which starts at zero at the note's first sample.
    for (size_t i = 0; i < len && first + i < count; ++i) {
      const double t = double(i) / kSampleRate;
      const double u = t / n.duration;
      // The glide is exponential in u. From 440 to 880 Hz, the midpoint u=0.5 gives 440·√2 ≈ 622
      // Hz.
      double f = n.freqEnd > 0 ? n.freq * std::pow(n.freqEnd / n.freq, u) : n.freq;
      // vibdepth is in semitones. A depth of 1 swings the frequency by a factor of 2^(±1/12),
      // about ±5.9%.
      if (n.vibratoRate > 0) f *= std::pow(2.0, n.vibratoDepth * std::sin(2 * kPi * n.vibratoRate * t) / 12.0);
      // Envelope: raised-cosine attack and release, so a note never starts
      // or stops with a step.
      double env;
      // After the attack, the level falls linearly from 1 to sustain; with decay 0 this branch is
      // skipped, so there is no division by zero. Example: sustain 0.5, decay 0.2, 0.1 s into the
      // decay gives 0.75.
      if (t < n.attack) env = 0.5 - 0.5 * std::cos(kPi * t / n.attack);
      else if (t < n.attack + n.decay) env = 1.0 - (1.0 - n.sustain) * (t - n.attack) / n.decay;
      else env = n.sustain;
      const double tail = n.duration - t;
      if (tail < n.release) env *= 0.5 - 0.5 * std::cos(kPi * tail / n.release);
      // Tremolo swings the gain between 1 and 1 − tremdepth.
      if (n.tremoloRate > 0) env *= 1.0 - n.tremoloDepth * (0.5 + 0.5 * std::sin(2 * kPi * n.tremoloRate * t));
      double v = 0;
      const double count = double(n.harmonics.size());
      for (size_t k = 0; k < n.harmonics.size(); ++k) {
        const double hf = f * double(k + 1);
        // Harmonics fade out towards the Nyquist frequency instead of
        // stopping there, so a gliding or wavering note never switches a
        // harmonic on or off with a click.
        if (hf >= nyquist * 0.95) break;
        double w = n.harmonics[k];
        // The weight is unchanged at 0.8·Nyquist, halved at 0.875·Nyquist, and reaches zero at
        // 0.95·Nyquist.
        if (hf > nyquist * 0.8) w *= 0.5 + 0.5 * std::cos(kPi * (hf / nyquist - 0.8) / 0.15);
        // Schroeder phases (spread 1) keep a buzzy many-harmonic wave from
        // piling up into sharp peaks, so it is louder for its peak level.
        const double offset = n.phaseSpread * kPi * double(k) * double(k + 1) / count;
        v += w * std::sin(2 * kPi * phase * double(k + 1) + offset);
      }
      out[first + i] += n.amp * env * v;
      // Accumulating the phase keeps the wave continuous while f glides or wavers; wrapping it
      // into [0,1) keeps precision over long notes.
      phase += f / kSampleRate;
      phase -= std::floor(phase);
    }
  }
  double peak = 0;
  for (double v : out) peak = std::max(peak, std::fabs(v));
  // A silent buffer gets a gain of 0 rather than dividing by zero.
  const double gain = peak > 0 ? sound.peak / peak : 0.0;
  const size_t fade = static_cast<size_t>(std::llround(sound.fade * kSampleRate));
  for (size_t i = 0; i < count; ++i) {
    double g = gain;
    // edge is the distance to the nearer end of the buffer, so both ends get the same
    // raised-cosine fade. A fade of 0 leaves every sample at the plain gain.
    const size_t edge = std::min(i, count - 1 - i);
    if (edge < fade) g *= 0.5 - 0.5 * std::cos(kPi * double(edge) / double(fade));
    out[i] *= g;
  }
  return out;
}

std::vector<uint8_t> EncodeWav8(const std::vector<double>& samples) {
  std::vector<uint8_t> w;
  auto u32 = [&w](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i))); };
  auto u16 = [&w](uint16_t v) { w.push_back(uint8_t(v)); w.push_back(uint8_t(v >> 8)); };
  // Byte by byte: GCC 12 takes a range insert into the empty vector, once
  // hardened and inlined, for an overflow.
  auto tag = [&w](const char* t) { for (int i = 0; i < 4; ++i) w.push_back(uint8_t(t[i])); };
  const uint32_t dataSize = static_cast<uint32_t>(samples.size());
  // RIFF chunks must have even length. An odd sample count gets one padding byte of silence (128),
  // which is counted in the RIFF size but not in the data size.
  const uint32_t pad = dataSize % 2;
  tag("RIFF");
  // 4 bytes for "WAVE", 8+16 for the fmt chunk, and 8 plus the data and padding for the data
  // chunk.
  u32(4 + (8 + 16) + (8 + dataSize + pad));
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);             // PCM
  u16(1);             // mono
  u32(kSampleRate);
  u32(kSampleRate);   // bytes per second: one byte a sample
  u16(1);             // block align
  u16(8);             // bits per sample
  tag("data");
  u32(dataSize);
  for (double v : samples) {
    // Maps -1..1 onto 1..255, with 0 at 128. For example, 0.5 becomes 191.5 and rounds to 192.
    const long q = std::lround(128.0 + std::clamp(v, -1.0, 1.0) * 127.0);
    w.push_back(static_cast<uint8_t>(std::clamp(q, 0L, 255L)));
  }
  if (pad) w.push_back(128);
  return w;
}

}  // namespace soundsynth
