// The stored sound settings: the registry-format file, each program's
// first run, read errors, repair of damaged files, and writes that are
// never seen half done.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>

#include "sound/settings.h"
#include "sound/store.h"
#include "soundsetup/main_u.h"

// Readable failure messages for the Qt types compared here.
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(", ").toStdString(); }

namespace {

using soundstore::RegKeyView;
using soundstore::ValueKind;

const QByteArray kHead =
    "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\r\n";

QByteArray Dw(const char* name, uint32_t v) {
  return "\"" + QByteArray(name) + "\"=dword:" + QByteArray::number(v, 16).rightJustified(8, '0') + "\r\n";
}

class SoundStore : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    path_ = soundstore::SettingsFilePath();
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", previous_); }

  void WriteFile(const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QByteArray ReadFile() {
    QFile f(path_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static SoundSettings Brimvale() {
    LoadSoundSettings();
    return CurrentSoundSettings();
  }

  QTemporaryDir dir_;
  QString path_;
  QByteArray previous_;
};

TEST_F(SoundStore, FileLivesUnderXdgConfigHome) {
  EXPECT_EQ(path_, dir_.path() + "/Tarvonel/Brimvale.reg");
  const QByteArray home = qgetenv("HOME");
  for (const char* notUsable : {"", "relative/dir"}) {
    qputenv("XDG_CONFIG_HOME", notUsable);
    EXPECT_EQ(soundstore::SettingsFilePath(), QDir::homePath() + "/.config/Tarvonel/Brimvale.reg") << notUsable;
  }
}

TEST_F(SoundStore, BrimvaleFirstRunCreatesTheKeyWithItsDefaults) {
  SoundSettings s = Brimvale();
  EXPECT_TRUE(s.Beep_On);
  EXPECT_FALSE(s.Beep_From_SysSpeaker);
  EXPECT_TRUE(s.Beep_From_Auduo);
  EXPECT_FALSE(s.Sound_From_WinAPI);
  EXPECT_EQ(ReadFile(),
            kHead + Dw("Beep_From_SysSpeaker", 0) + Dw("Beep_From_Auduo", 1) + Dw("Sound_From_WinAPI", 0) + "\r\n");
}

TEST_F(SoundStore, SoundsetupFirstRunCreatesTheKeyWithItsDefaults) {
  SetupSettings s = LoadSetupSettings();
  EXPECT_TRUE(s.Beep_On);
  EXPECT_TRUE(s.Beep_From_SysSpeaker);
  EXPECT_FALSE(s.Beep_From_Auduo);
  EXPECT_FALSE(s.Sound_From_WinAPI);
  EXPECT_EQ(ReadFile(), kHead + Dw("Beep_On", 1) + Dw("Beep_From_SysSpeaker", 1) + Dw("Beep_From_Auduo", 0) +
                            Dw("Sound_From_WinAPI", 0) + "\r\n");
}

TEST_F(SoundStore, ReadingNeverCreatesTheFile) {
  bool v = false;
  const soundstore::BoolSetting s[] = {{"Beep_On", &v}};
  soundstore::LoadBoolSettings(path_, s);
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(path_).absolutePath()));
}

// A value of another type stops the reading there; what follows keeps its
// default, and the write-back stores every value as a DWORD again.
TEST_F(SoundStore, ReadErrorKeepsDefaultsFromThereOnAndIsRewrittenAsDword) {
  struct Row {
    QByteArray sys, aud, win;
    bool expSys, expAud, expWin;
  };
  const QByteArray str = "=\"1\"";
  const Row rows[] = {
      // "Beep_From_SysSpeaker" a string: all three keep the defaults.
      {str, "=dword:00000000", "=dword:00000001", false, true, false},
      // "Beep_From_Auduo" a string: the first is read, the rest default.
      {"=dword:00000001", str, "=dword:00000001", true, true, false},
      // Binary of 4 bytes is no DWORD either; a DWORD in hex(4) form is.
      {"=hex:01,00,00,00", "=dword:00000000", "=dword:00000001", false, true, false},
      {"=hex(4):01,00,00,00", "=hex(4):00,00,00,00", "=dword:00000001", true, false, true},
      // A DWORD of 7 reads true.
      {"=dword:00000000", "=dword:00000007", "=dword:00000000", false, true, false},
      {"=dword:00000007", "=dword:0", "=dword:ffffffff", true, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE((r.sys + " " + r.aud + " " + r.win).toStdString());
    WriteFile(kHead + "\"Beep_From_SysSpeaker\"" + r.sys + "\r\n\"Beep_From_Auduo\"" + r.aud +
              "\r\n\"Sound_From_WinAPI\"" + r.win + "\r\n");
    SoundSettings s = Brimvale();
    EXPECT_EQ(s.Beep_From_SysSpeaker, r.expSys);
    EXPECT_EQ(s.Beep_From_Auduo, r.expAud);
    EXPECT_EQ(s.Sound_From_WinAPI, r.expWin);
    EXPECT_EQ(ReadFile(), kHead + Dw("Beep_From_SysSpeaker", r.expSys) + Dw("Beep_From_Auduo", r.expAud) +
                              Dw("Sound_From_WinAPI", r.expWin) + "\r\n");
  }
}

TEST_F(SoundStore, BrimvaleHonoursBeepOnButNeverWritesIt) {
  const QByteArray file = kHead + Dw("Beep_On", 0) + Dw("Beep_From_SysSpeaker", 0) + Dw("Beep_From_Auduo", 1) +
                          Dw("Sound_From_WinAPI", 0) + "\r\n";
  WriteFile(file);
  EXPECT_FALSE(Brimvale().Beep_On);
  EXPECT_EQ(ReadFile(), file);
  // A "Beep_On" brimvale cannot read leaves the signals on.
  WriteFile(kHead + "\"Beep_On\"=\"0\"\r\n");
  EXPECT_TRUE(Brimvale().Beep_On);
  EXPECT_TRUE(ReadFile().contains("\"Beep_On\"=\"0\"\r\n"));
}

TEST_F(SoundStore, SoundsetupAfterBrimvaleAddsBeepOn) {
  Brimvale();
  SetupSettings s = LoadSetupSettings();
  EXPECT_TRUE(s.Beep_On);
  EXPECT_FALSE(s.Beep_From_SysSpeaker);
  EXPECT_TRUE(s.Beep_From_Auduo);
  RegKeyView key(ReadFile());
  EXPECT_EQ(key.Read("Beep_On").kind, ValueKind::Dword);
  EXPECT_EQ(key.Read("Beep_On").value, 1u);
}

// A damaged file reads as one without the values; the write-back repairs it.
TEST_F(SoundStore, DamagedFileReadsAsMissingAndIsRepaired) {
  const QByteArray cases[] = {
      QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
      "[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\r\n\"Beep_From_Auduo\"=dword:00000000\r\n",  // no header
      kHead + "\"Beep_From_SysSpeaker\"=dwo",                                                         // cut short
      kHead + "\"Beep_From_SysSpeak",
      QByteArray("W\0i\0n\0", 6),  // UTF-16 without its mark
      "",
  };
  for (const QByteArray& bytes : cases) {
    SCOPED_TRACE(bytes.toHex().toStdString());
    WriteFile(bytes);
    SoundSettings s = Brimvale();
    EXPECT_FALSE(s.Beep_From_SysSpeaker);
    EXPECT_TRUE(s.Beep_From_Auduo);
    EXPECT_FALSE(s.Sound_From_WinAPI);
    RegKeyView key(ReadFile());
    ASSERT_TRUE(key.FileValid());
    for (const char* name : {"Beep_From_SysSpeaker", "Beep_From_Auduo", "Sound_From_WinAPI"})
      EXPECT_EQ(key.Read(name).kind, ValueKind::Dword) << name;
    EXPECT_EQ(key.Values().size(), 3u);
  }
}

TEST_F(SoundStore, WriteKeepsEverythingElseAndTheEncoding) {
  const QByteArray other =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Name\"=\"text\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\r\n"
      "\"Comment\"=\"kept\"\r\n"
      "\"Blob\"=hex:01,02,\\\r\n  03,04\r\n"
      "\"beep_from_auduo\"=dword:00000000\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale\\Sub]\r\n\"X\"=dword:00000005\r\n";
  const QByteArray expected =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Name\"=\"text\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\r\n"
      "\"Comment\"=\"kept\"\r\n"
      "\"Blob\"=hex:01,02,\\\r\n  03,04\r\n" +
      Dw("Beep_From_Auduo", 0) + Dw("Beep_From_SysSpeaker", 0) + Dw("Sound_From_WinAPI", 0) +
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale\\Sub]\r\n\"X\"=dword:00000005\r\n";
  WriteFile(other);
  // Value names match without regard to case; the stored 0 is read.
  EXPECT_FALSE(Brimvale().Beep_From_Auduo);
  EXPECT_EQ(ReadFile(), expected);

  // A file regedit exported (UTF-16 with its mark) stays so.
  auto utf16 = [](const QByteArray& text) {
    QByteArray out("\xFF\xFE", 2);
    for (char c : text) out.append(c).append('\0');
    return out;
  };
  WriteFile(utf16(other));
  EXPECT_FALSE(Brimvale().Beep_From_Auduo);
  EXPECT_EQ(ReadFile(), utf16(expected));
}

// Where no lock can be taken (here a folder stands in the lock file's
// place), nothing is written, but the stored choice is still read.
TEST_F(SoundStore, SettingsAreReadWhereNothingCanBeWritten) {
  const QByteArray file = kHead + Dw("Beep_On", 0) + Dw("Beep_From_SysSpeaker", 1) + Dw("Beep_From_Auduo", 0);
  WriteFile(file);
  ASSERT_TRUE(QDir().mkpath(path_ + ".lock"));
  SoundSettings s = Brimvale();
  EXPECT_FALSE(s.Beep_On);
  EXPECT_TRUE(s.Beep_From_SysSpeaker);
  EXPECT_FALSE(s.Beep_From_Auduo);
  SetupSettings setup = LoadSetupSettings();
  EXPECT_FALSE(setup.Beep_On);
  EXPECT_TRUE(setup.Beep_From_SysSpeaker);
  EXPECT_EQ(ReadFile(), file);
}

TEST_F(SoundStore, FileThatCannotBeReadIsLeftAlone) {
  // A folder where the file should be: nothing can be read or written.
  QDir().mkpath(path_);
  SoundSettings s = Brimvale();
  EXPECT_TRUE(s.Beep_From_Auduo);
  EXPECT_TRUE(QFileInfo(path_).isDir());
  EXPECT_FALSE(soundstore::WriteDwords(path_, {{"Beep_On", 1}}));
}

// Writers killed at any moment leave either the old file or the new one,
// never a part of one; their temporary files are cleared by the next write.
TEST_F(SoundStore, WritesKilledMidwayNeverLeaveAnUnreadableFile) {
  ASSERT_TRUE(soundstore::WriteDwords(path_, {{"Beep_On", 0}, {"Filler", 0}}));
  uint32_t lastFiller = 0;
  for (uint32_t round = 0; round < 40; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each round writes values of its own; the parent hears of the first
      // write, so every kill falls among writes however busy the machine.
      const uint32_t base = (round + 1) * 1000000u;
      soundstore::WriteDwords(path_, {{"Beep_On", 1}, {"Filler", base}});
      const char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      for (uint32_t i = 1;; ++i) soundstore::WriteDwords(path_, {{"Beep_On", i % 2}, {"Filler", base + i}});
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "round " << round;
    close(ready[0]);
    usleep(static_cast<useconds_t>(200 + (round * 997) % 6000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    RegKeyView key(ReadFile());
    ASSERT_TRUE(key.FileValid()) << "round " << round;
    ASSERT_EQ(key.Read("Beep_On").kind, ValueKind::Dword) << "round " << round;
    ASSERT_EQ(key.Read("Filler").kind, ValueKind::Dword) << "round " << round;
    // The file holds this round's writer's work, not an older one's.
    EXPECT_GE(key.Read("Filler").value, (round + 1) * 1000000u) << "round " << round;
    EXPECT_NE(key.Read("Filler").value, lastFiller);
    lastFiller = key.Read("Filler").value;
  }
  ASSERT_TRUE(soundstore::WriteDwords(path_, {{"Beep_On", 1}}));
  EXPECT_EQ(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"Brimvale.reg", "Brimvale.reg.lock"}));
}

// Two programs writing at once each keep the other's values.
TEST_F(SoundStore, ConcurrentWritersKeepEachOthersValues) {
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      const QString name = c == 0 ? "Beep_On" : "Beep_From_Auduo";
      bool ok = true;
      for (uint32_t i = 0; i <= 30; ++i) ok = soundstore::WriteDwords(path_, {{name, i}}) && ok;
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegKeyView key(ReadFile());
  EXPECT_EQ(key.Read("Beep_On").value, 30u);
  EXPECT_EQ(key.Read("Beep_From_Auduo").value, 30u);
}

// Files an operator or an editor may keep beside the settings file: no
// write may touch them, however much their names look like a temporary.
TEST_F(SoundStore, NeighbouringFilesSurviveEveryWrite) {
  const QString neighbours[] = {
      "Brimvale.reg.backup",      "Brimvale.reg.2025ok",
      "Brimvale.reg.orig-1",      "Brimvale.reg.a1B2c3",
      "Brimvale.reg.XXXXXX",      "Brimvale.reg.bak",
      "Brimvale.reg.old",         "Brimvale.reg~",
      "Brimvale.reg.tmp",         ".Brimvale.reg.swp",
      "Brimvale.reg.lock~",       ".Brimvale.reg.tmp",
      ".Brimvale.reg.tmp-backup", "Brimvale.reg.unreadable-mine",
  };
  WriteFile(kHead + Dw("Beep_On", 0));
  QDir folder(QFileInfo(path_).absolutePath());
  for (const QString& n : neighbours) {
    QFile f(folder.filePath(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kept: " + n.toUtf8());
  }
  Brimvale();
  SetupSettings s = LoadSetupSettings();
  s.Beep_From_Auduo = !s.Beep_From_Auduo;
  SaveSetupSettings(s);
  ASSERT_TRUE(soundstore::WriteDwords(path_, {{"Beep_On", 1}}));
  for (const QString& n : neighbours) {
    QFile f(folder.filePath(n));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << n.toStdString();
    EXPECT_EQ(f.readAll(), "kept: " + n.toUtf8()) << n.toStdString();
  }
}

// The text of a file in one of the encodings regedit writes or reads.
enum class Enc { Ansi1251, Utf8, Utf8Bom, Utf16 };

QByteArray Encoded(const QString& text, Enc enc) {
  QByteArray out;
  switch (enc) {
    case Enc::Ansi1251:
      for (QChar c : text) {
        const char16_t u = c.unicode();
        // The Cyrillic А..я block; everything else here is ASCII.
        out.append(u >= 0x410 && u <= 0x44F ? char(0xC0 + (u - 0x410)) : char(u));
      }
      return out;
    case Enc::Utf8: return text.toUtf8();
    case Enc::Utf8Bom: return "\xEF\xBB\xBF" + text.toUtf8();
    case Enc::Utf16:
      out = QByteArray("\xFF\xFE", 2);
      for (QChar c : text) out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
      return out;
  }
  return out;
}

// Values the programs do not own keep their names and data to the byte,
// and names that differ only outside ASCII stay different values.
TEST_F(SoundStore, ForeignValuesAreKeptByteForByteInEveryEncoding) {
  const QString head = QString::fromLatin1(kHead);
  const QString ours = QString::fromLatin1(Dw("Beep_From_SysSpeaker", 0) + Dw("Beep_From_Auduo", 1) +
                                           Dw("Sound_From_WinAPI", 0) + "\r\n");
  // Two names of the same length, in one alphabet.
  const QString cyrillic = "\"Громкость\"=dword:00000003\r\n\"Повторить\"=\"Тихо\"\r\n";
  struct Row {
    Enc enc;
    QString values;
  };
  const Row rows[] = {
      {Enc::Ansi1251, cyrillic},
      {Enc::Utf8, cyrillic},
      {Enc::Utf8Bom, cyrillic},
      {Enc::Utf16, cyrillic},
      // A name the registry holds but no Unicode text can: a lone surrogate.
      {Enc::Utf16, "\"Ключ" + QString(QChar(0xDC01)) + "\"=dword:00000002\r\n\"Ключ" + QString(QChar(0xDC02)) +
                       "\"=dword:00000004\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.enc));
    SCOPED_TRACE(r.values.toStdString());
    WriteFile(Encoded(head + r.values, r.enc));
    Brimvale();
    EXPECT_EQ(ReadFile(), Encoded(head + r.values + ours, r.enc));
    // A second write, soundsetup's, changes nothing of them either.
    LoadSetupSettings();
    EXPECT_TRUE(ReadFile().startsWith(Encoded(head + r.values, r.enc)));
  }
}

// A settings file that is a symbolic link (to a file kept elsewhere) stays
// a link; writes go to the file it points to.
TEST_F(SoundStore, WritesGoThroughSymbolicLinks) {
  const QString folder = QFileInfo(path_).absolutePath();
  const QString elsewhere = dir_.filePath("elsewhere");
  const QString target = elsewhere + "/settings.reg";
  struct Row {
    const char* what;
    QString linkTo;  // what path_ points to
    QString second;  // a second link in the chain, pointing to target
    bool targetExists;
  };
  const Row rows[] = {
      {"absolute link", target, {}, true},
      {"relative link", "../elsewhere/settings.reg", {}, true},
      {"dangling link", target, {}, false},
      {"chain of links", dir_.filePath("middle.reg"), dir_.filePath("middle.reg"), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    QDir(elsewhere).removeRecursively();
    QDir(folder).removeRecursively();
    QFile::remove(dir_.filePath("middle.reg"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(folder));
    if (r.targetExists) {
      QFile f(target);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(kHead + Dw("Beep_On", 0) + Dw("Beep_From_Auduo", 0));
    }
    if (!r.second.isEmpty()) {
      ASSERT_TRUE(QFile::link(target, r.second));
    }
    ASSERT_EQ(::symlink(QFile::encodeName(r.linkTo).constData(), QFile::encodeName(path_).constData()), 0);

    const bool auduo = Brimvale().Beep_From_Auduo;
    EXPECT_EQ(auduo, !r.targetExists);
    SetupSettings s = LoadSetupSettings();
    s.Sound_From_WinAPI = true;
    SaveSetupSettings(s);

    EXPECT_TRUE(QFileInfo(path_).isSymLink());
    if (!r.second.isEmpty()) {
      EXPECT_TRUE(QFileInfo(r.second).isSymLink());
    }
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    RegKeyView key(f.readAll());
    EXPECT_EQ(key.Read("Beep_On").value, r.targetExists ? 0u : 1u);
    EXPECT_EQ(key.Read("Beep_From_Auduo").kind, ValueKind::Dword);
    EXPECT_EQ(key.Read("Beep_From_Auduo").value, auduo ? 1u : 0u);
    EXPECT_EQ(key.Read("Sound_From_WinAPI").value, 1u);
  }

  // A loop of links leads to no file: the defaults, and nothing written.
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::link(path_, dir_.filePath("loop.reg")));
  ASSERT_TRUE(QFile::link(dir_.filePath("loop.reg"), path_));
  EXPECT_TRUE(Brimvale().Beep_From_Auduo);
  EXPECT_FALSE(soundstore::WriteDwords(path_, {{"Beep_On", 1}}));
  EXPECT_TRUE(QFileInfo(path_).isSymLink());
  EXPECT_TRUE(QFileInfo(dir_.filePath("loop.reg")).isSymLink());
}

// A file that is no registry file is replaced by one that holds the key,
// but first kept under a name that says so (date and time in UTC, down to
// the nanosecond); an earlier one is never overwritten.
TEST_F(SoundStore, FileNotInRegistryFormatIsMovedAsideFirst) {
  const QByteArray notes[] = {"Beep_On = yes\n", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), "Beep_On = no\n"};
  QDir folder(QFileInfo(path_).absolutePath());
  std::map<QString, QByteArray> expected;
  for (const QByteArray& note : notes) {
    WriteFile(note);
    Brimvale();
    EXPECT_TRUE(RegKeyView(ReadFile()).KeyExists());
    std::map<QString, QByteArray> found;
    for (const QString& n : folder.entryList({"Brimvale.reg.unreadable-*"}, QDir::Files | QDir::Hidden)) {
      EXPECT_TRUE(
          QRegularExpression("^Brimvale\\.reg\\.unreadable-\\d{8}T\\d{6}\\.\\d{9}Z(-\\d+)?$").match(n).hasMatch())
          << n.toStdString();
      QFile f(folder.filePath(n));
      EXPECT_TRUE(f.open(QIODevice::ReadOnly));
      found[n] = f.readAll();
    }
    // The earlier ones as they were, and one more with this file's text.
    ASSERT_EQ(found.size(), expected.size() + 1);
    for (const auto& [n, bytes] : expected) EXPECT_EQ(found[n], bytes) << n.toStdString();
    for (const auto& [n, bytes] : found) {
      if (!expected.count(n)) {
        EXPECT_EQ(bytes, note) << n.toStdString();
      }
    }
    expected = found;
  }
  // A file in registry format is never moved aside.
  Brimvale();
  EXPECT_EQ(folder.entryList({"Brimvale.reg.unreadable-*"}, QDir::Files | QDir::Hidden).size(), 3);
}

// Another program holding the writers' lock: a start waits a bounded time,
// then reads the file without the lock, writes nothing and says why; a
// stop asked for ends the wait at once.
TEST_F(SoundStore, AHeldLockIsWaitedForABoundedTime) {
  WriteFile(kHead + Dw("Beep_From_Auduo", 0) + Dw("Beep_From_SysSpeaker", 1));
  const QByteArray before = ReadFile();
  const int holder = open((path_ + ".lock").toUtf8().constData(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  static bool stop = false;
  struct Row {
    bool stopAsked;
    int minMs, maxMs;
  };
  for (const Row& r : {Row{false, 250, 1500}, Row{true, 0, 100}}) {
    stop = r.stopAsked;
    soundstore::SetLockWait(std::chrono::milliseconds(300), [] { return stop; });
    const auto t0 = std::chrono::steady_clock::now();
    SoundSettings s;
    const soundstore::BoolSetting read[] = {{"Beep_From_SysSpeaker", &s.Beep_From_SysSpeaker}};
    const soundstore::Outcome outcome = soundstore::LoadAndSaveBoolSettings(path_, read, read);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, r.minMs);
    EXPECT_LE(ms, r.maxMs);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.problem.contains("lock")) << outcome.problem.toStdString();
    EXPECT_TRUE(s.Beep_From_SysSpeaker);  // read all the same
    EXPECT_EQ(ReadFile(), before);
  }
  soundstore::SetLockWait(std::chrono::seconds(2), nullptr);
  close(holder);
  EXPECT_TRUE(soundstore::WriteDwords(path_, {{"Beep_On", 1}}));
}

// A write that would make the file larger than what is ever read back is
// refused: the settings stay readable.
TEST_F(SoundStore, AWriteOverTheReadingLimitIsRefused) {
  QByteArray filler;
  // Room left for a blank line at the key's end, not for another value.
  const int lineSize = Dw("F00000000", 0).size();
  for (int i = 0; filler.size() + kHead.size() + lineSize <= (1 << 20) - 4; ++i)
    filler += Dw(QByteArray::number(i, 16).rightJustified(8, '0').prepend('F').constData(), 0);
  WriteFile(kHead + filler);
  ASSERT_LE(ReadFile().size(), 1 << 20);
  const QByteArray before = ReadFile();
  const soundstore::Outcome outcome = soundstore::WriteDwords(path_, {{"Beep_From_SysSpeaker", 1}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.problem.contains("limit")) << outcome.problem.toStdString();
  EXPECT_EQ(ReadFile(), before);
  // A value that fits in the same size is still written.
  EXPECT_TRUE(soundstore::WriteDwords(path_, {{"F00000000", 1}}));
}

// A new file gets what the umask allows; a file that is there keeps its mode.
TEST_F(SoundStore, NewFilesFollowTheUmaskAndOldOnesKeepTheirMode) {
  for (mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
    QFile::remove(path_);
    const mode_t old = umask(mask);
    ASSERT_TRUE(soundstore::WriteDwords(path_, {{"Beep_On", 1}}));
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(path_.toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
  ASSERT_EQ(chmod(path_.toUtf8().constData(), 0604), 0);
  ASSERT_TRUE(soundstore::WriteDwords(path_, {{"Beep_On", 0}}));
  struct stat st {};
  ASSERT_EQ(stat(path_.toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// Where nothing can be written (here a file size limit of a few bytes,
// as on a full disk), each start that finds a file not in registry format
// keeps one copy of it, not one more each time, and says why it failed.
TEST_F(SoundStore, AFileThatCannotBeReplacedIsKeptAsideOnce) {
  WriteFile("Beep_On = yes, with some more text than the limit allows\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{8, 8};
    setrlimit(RLIMIT_FSIZE, &small);
    bool allFailed = true;
    for (int start = 0; start < 3; ++start) {
      SoundSettings s;
      const soundstore::BoolSetting read[] = {{"Beep_On", &s.Beep_On}};
      const soundstore::Outcome outcome = soundstore::LoadAndSaveBoolSettings(path_, read, read);
      allFailed = allFailed && !outcome.ok && !outcome.problem.isEmpty();
    }
    _exit(allFailed ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  QDir folder(QFileInfo(path_).absolutePath());
  EXPECT_EQ(folder.entryList({"Brimvale.reg.unreadable-*"}, QDir::Files | QDir::Hidden).size(), 1);
  EXPECT_EQ(ReadFile(), "Beep_On = yes, with some more text than the limit allows\n");
}

}  // namespace
