// The settings file at the start of either program: brimvale reads its
// values and writes them back, soundsetup does the same with four, and its
// OK writes again. An operator's file may hold many values of other
// programs; the work must grow only linearly with the file, and a 1 MiB
// file of some 39,000 values must cost a start no more than a few
// milliseconds. The fitted complexity ("BigO") is only a hint on a busy
// machine: first-touch page faults of the larger buffers weigh heavily on
// some virtual machines. The text format alone is timed too, on the shapes
// a hand-edited file may take, each of which must stay linear.
//
//   build/release/bench/bench_settings
#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

#include "sound/reg_text.h"
#include "sound/settings.h"
#include "sound/store.h"
#include "soundsetup/main_u.h"

namespace {

// The number of values that fills 1 MiB with lines like these.
constexpr int kOneMiBValues = 38800;

QByteArray SettingsText(int values) {
  QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\r\n";
  text.reserve(values * 28 + 256);
  for (int i = 0; i < values; ++i)
    text += "\"Val" + QByteArray::number(i) + "\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0') + "\r\n";
  return text;
}

// A settings folder of the benchmark's own, holding a file of n values.
class Folder {
 public:
  explicit Folder(int values) {
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    path_ = soundstore::SettingsFilePath();
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile f(path_);
    if (!f.open(QIODevice::WriteOnly) || f.write(SettingsText(values)) < 0) std::abort();
  }
  qint64 Size() const { return QFileInfo(path_).size(); }

 private:
  QTemporaryDir dir_;
  QString path_;
};

void Report(benchmark::State& state, const Folder& folder) {
  state.SetComplexityN(state.range(0));
  state.counters["file_bytes"] = static_cast<double>(folder.Size());
}

void BM_BrimvaleStart(benchmark::State& state) {
  Folder folder(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    LoadSoundSettings();
    benchmark::DoNotOptimize(CurrentSoundSettings());
  }
  Report(state, folder);
}

void BM_SoundsetupStart(benchmark::State& state) {
  Folder folder(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(LoadSetupSettings());
  Report(state, folder);
}

// Every OK changes a value, so each one writes the whole file.
void BM_SoundsetupOk(benchmark::State& state) {
  Folder folder(static_cast<int>(state.range(0)));
  SetupSettings s = LoadSetupSettings();
  for (auto _ : state) {
    s.Beep_On = !s.Beep_On;
    SaveSetupSettings(s);
  }
  Report(state, folder);
}

// Texts of n values: plain; with the key deleted ("[-key]") and given again
// after every two values; with every value deleted ("-") and given again
// in another case.
enum class Shape { Plain, KeyDeletedOften, ValuesDeletedOften };

QByteArray ShapedText(int values, Shape shape) {
  if (shape == Shape::Plain) return SettingsText(values);
  const QByteArray key = "HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\r\n";
  QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n[" + key;
  text.reserve(values * 48 + 256);
  for (int i = 0; i < values; ++i) {
    const QByteArray n = QByteArray::number(i);
    text += "\"Val" + n + "\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0') + "\r\n";
    if (shape == Shape::KeyDeletedOften && i % 2 == 1) text += "[-" + key + "[" + key;
    if (shape == Shape::ValuesDeletedOften) text += "\"Val" + n + "\"=-\r\n\"VAL" + n + "\"=dword:00000001\r\n";
  }
  return text;
}

// What a start does with the text once the file is read: take it apart,
// read a value, and store one (which changes nothing in the plain text).
void BM_FormatReadAndWriteBack(benchmark::State& state, Shape shape) {
  const QByteArray text = ShapedText(static_cast<int>(state.range(0)), shape);
  const soundstore::Dwords dwords{{"Val1", 1}};
  for (auto _ : state) {
    const soundstore::RegKeyView key(text);
    benchmark::DoNotOptimize(key.Read("Beep_On"));
    benchmark::DoNotOptimize(key.Rewritten(dwords));
  }
  state.SetComplexityN(state.range(0));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->RangeMultiplier(4)->Range(1 << 9, 1 << 15)->Arg(kOneMiBValues)->Complexity();
}

BENCHMARK(BM_BrimvaleStart)->Apply(Sizes);
BENCHMARK(BM_SoundsetupStart)->Apply(Sizes);
BENCHMARK(BM_SoundsetupOk)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FormatReadAndWriteBack, plain, Shape::Plain)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FormatReadAndWriteBack, key_deleted_often, Shape::KeyDeletedOften)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FormatReadAndWriteBack, values_deleted_often, Shape::ValuesDeletedOften)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
