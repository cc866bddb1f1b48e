// soundsetup's dialog on the offscreen platform: its controls, what it
// shows for what is stored, and what OK, Cancel and Enter store.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "sound/store.h"
#include "soundsetup/main_u.h"
#include "support/fake_platform.h"

namespace {

using soundstore::RegKeyView;

// The user's own store, on a machine whose speaker the user may open or
// not, so that what a test sees does not hang on this machine's devices.
SetupStore Speaker(bool usable) {
  SetupStore store = OwnSetupStore();
  store.speakerUsable = [usable] { return usable; };
  return store;
}

const QByteArray kHead =
    "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\r\n";

class SoundSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    path_ = soundstore::SettingsFilePath();
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", previous_); }

  void Store(const QByteArray& values) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(kHead + values);
  }
  QByteArray File() {
    QFile f(path_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The four stored values, -1 for one that is not a DWORD.
  std::vector<int> Stored() {
    RegKeyView key(File());
    std::vector<int> out;
    for (const char* n : {"Beep_On", "Beep_From_SysSpeaker", "Beep_From_Auduo", "Sound_From_WinAPI"}) {
      soundstore::ValueRead r = key.Read(n);
      out.push_back(r.kind == soundstore::ValueKind::Dword ? int(r.value) : -1);
    }
    return out;
  }
  static std::vector<bool> Radios(TFrmSetupBeep& f) {
    return {f.RadioButton_Beep->isChecked(), f.RadioButton_Audio->isChecked(), f.RadioButton_BeepWinAPI->isChecked()};
  }

  QTemporaryDir dir_;
  QString path_;
  QByteArray previous_;
};

TEST_F(SoundSetup, ControlsStandWhereTheyBelong) {
  TFrmSetupBeep f(nullptr, Speaker(true));
  EXPECT_EQ(f.objectName(), "FrmSetupBeep");
  EXPECT_EQ(f.windowTitle(), "Настройка звуковых сигналов");
  // The signals' dialog as it always was, with one row added below.
  EXPECT_EQ(f.size(), QSize(281, 226));
  EXPECT_EQ(f.minimumSize(), f.maximumSize());
  struct Row {
    QWidget* w;
    const char* name;
    QRect geometry;
    QString caption;
    bool bold;
  };
  const Row rows[] = {
      {f.GB1, "GB1", {19, 15, 241, 129}, " Звуковые сигналы программы ", true},
      {f.CheckBox_AllowSound, "CheckBox_AllowSound", {24, 24, 185, 17}, "Разрешить звуковые сигналы", false},
      {f.RadioButton_Beep, "RadioButton_Beep", {40, 48, 161, 17}, "через системный динамик", false},
      {f.RadioButton_Audio, "RadioButton_Audio", {40, 70, 137, 17}, "через аудио систему", false},
      {f.RadioButton_BeepWinAPI, "RadioButton_BeepWinAPI", {40, 92, 175, 17}, "звуки WinAPI (NT-платформа)", false},
      {f.Button_OK, "Button_OK", {90, 160, 81, 25}, "OK", true},
      {f.Button_Cancel, "Button_Cancel", {178, 160, 81, 25}, "Отмена", true},
      {f.CheckBox_ReadAloud, "CheckBox_ReadAloud", {43, 197, 200, 17}, "Читать вопросы вслух", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.w->objectName(), r.name);
    EXPECT_EQ(r.w->geometry(), r.geometry);
    EXPECT_EQ(r.w->font().pixelSize(), 11);
    EXPECT_EQ(r.w->font().bold(), r.bold);
    const QString caption = r.w == f.GB1 ? f.GB1->title() : static_cast<QAbstractButton*>(r.w)->text();
    EXPECT_EQ(caption, r.caption);
  }
  EXPECT_EQ(f.CheckBox_AllowSound->parentWidget(), f.GB1);
  EXPECT_EQ(f.RadioButton_BeepWinAPI->parentWidget(), f.GB1);
  EXPECT_EQ(f.Button_OK->parentWidget(), &f);
  EXPECT_EQ(f.GB1->palette().color(QPalette::WindowText), QColor(0, 102, 204));
  EXPECT_EQ(f.CheckBox_AllowSound->palette().color(QPalette::WindowText), f.palette().color(QPalette::WindowText));
  EXPECT_NE(f.RadioButton_Beep->palette().color(QPalette::WindowText), QColor(0, 102, 204));
  // Tab order: the box's controls, then OK, then Cancel.
  EXPECT_EQ(f.CheckBox_AllowSound->nextInFocusChain(), f.RadioButton_Beep);
  EXPECT_EQ(f.RadioButton_BeepWinAPI->nextInFocusChain(), f.Button_OK);
  EXPECT_EQ(f.Button_OK->nextInFocusChain(), f.Button_Cancel);
  EXPECT_EQ(f.CheckBox_ReadAloud->parentWidget(), &f);
  // The added row comes after Cancel.
  // The added row is the next stop of Tab after Cancel (the speaker note
  // between them in the chain takes no focus).
  QWidget* next = f.Button_Cancel->nextInFocusChain();
  while (next && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  EXPECT_EQ(next, f.CheckBox_ReadAloud);
}

// Read aloud: shown as stored (off when missing), written by OK beside the
// four values and never by opening or Cancel.
TEST_F(SoundSetup, ReadAloudShowsWhatIsStoredAndOkStoresTheTick) {
  auto readAloud = [this] {
    const soundstore::ValueRead r = RegKeyView(File()).Read("Read_Aloud");
    return r.kind == soundstore::ValueKind::Dword ? int(r.value) : -1;
  };
  {
    TFrmSetupBeep f(nullptr, Speaker(true));
    EXPECT_FALSE(f.CheckBox_ReadAloud->isChecked());
    EXPECT_EQ(readAloud(), -1) << "opening writes the four values only";
    f.show();
    QTest::mouseClick(f.CheckBox_ReadAloud, Qt::LeftButton);
    QTest::mouseClick(f.Button_Cancel, Qt::LeftButton);
    EXPECT_EQ(readAloud(), -1);
  }
  {
    TFrmSetupBeep f(nullptr, Speaker(true));
    f.show();
    QTest::mouseClick(f.CheckBox_ReadAloud, Qt::LeftButton);
    QTest::mouseClick(f.Button_OK, Qt::LeftButton);
    EXPECT_EQ(readAloud(), 1);
    EXPECT_EQ(Stored(), (std::vector<int>{1, 1, 0, 0}));
  }
  TFrmSetupBeep f(nullptr, Speaker(true));
  EXPECT_TRUE(f.CheckBox_ReadAloud->isChecked());
  f.show();
  QTest::mouseClick(f.CheckBox_ReadAloud, Qt::LeftButton);
  QTest::keyClick(f.CheckBox_ReadAloud, Qt::Key_Return);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(readAloud(), 0);
}

TEST_F(SoundSetup, FirstStartSelectsTheSystemSpeakerAndStoresTheDefaults) {
  TFrmSetupBeep f(nullptr, Speaker(true));
  EXPECT_TRUE(f.CheckBox_AllowSound->isChecked());
  EXPECT_EQ(Radios(f), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(f.RadioButton_Beep->isEnabled());
  EXPECT_EQ(Stored(), (std::vector<int>{1, 1, 0, 0}));
}

TEST_F(SoundSetup, AfterBrimvalesFirstRunShowsAudioAndAddsBeepOn) {
  Store(
      "\"Beep_From_SysSpeaker\"=dword:00000000\r\n\"Beep_From_Auduo\"=dword:00000001\r\n"
      "\"Sound_From_WinAPI\"=dword:00000000\r\n");
  TFrmSetupBeep f(nullptr, Speaker(true));
  EXPECT_TRUE(f.CheckBox_AllowSound->isChecked());
  EXPECT_EQ(Radios(f), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Stored(), (std::vector<int>{1, 0, 1, 0}));
}

// The radio buttons are set in order, each checked one clearing the
// others: the last true value wins; none true, none checked.
TEST_F(SoundSetup, StoredValuesChooseTheRadioButton) {
  struct Row {
    int on, sys, aud, win;
    std::vector<bool> radios;
  };
  const Row rows[] = {
      {1, 1, 1, 0, {false, true, false}},  {1, 1, 1, 1, {false, false, true}}, {1, 1, 0, 1, {false, false, true}},
      {1, 0, 0, 0, {false, false, false}}, {0, 0, 0, 1, {false, false, true}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.on << r.sys << r.aud << r.win);
    Store(QString("\"Beep_On\"=dword:%1\r\n\"Beep_From_SysSpeaker\"=dword:%2\r\n\"Beep_From_Auduo\"=dword:%3\r\n"
                  "\"Sound_From_WinAPI\"=dword:%4\r\n")
              .arg(r.on)
              .arg(r.sys)
              .arg(r.aud)
              .arg(r.win)
              .toLatin1());
    TFrmSetupBeep f(nullptr, Speaker(true));
    EXPECT_EQ(f.CheckBox_AllowSound->isChecked(), r.on == 1);
    EXPECT_EQ(Radios(f), r.radios);
    EXPECT_EQ(f.RadioButton_Audio->isEnabled(), r.on == 1);
  }
}

TEST_F(SoundSetup, CancelLeavesTheFileAsItWasAfterOpening) {
  Store("\"Beep_From_Auduo\"=\"text\"\r\n");
  TFrmSetupBeep f(nullptr, Speaker(true));
  f.show();
  const QByteArray afterOpening = File();
  EXPECT_EQ(Stored(), (std::vector<int>{1, 1, 0, 0}));  // the string was rewritten
  QTest::mouseClick(f.RadioButton_BeepWinAPI, Qt::LeftButton);
  QTest::mouseClick(f.CheckBox_AllowSound, Qt::LeftButton);
  QTest::mouseClick(f.Button_Cancel, Qt::LeftButton);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(File(), afterOpening);
}

TEST_F(SoundSetup, EnterOnTheCheckBoxOrARadioButtonSavesAndCloses) {
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    for (int target = 0; target < 4; ++target) {
      SCOPED_TRACE(testing::Message() << "key " << key << " on control " << target);
      Store("\"Beep_On\"=dword:00000001\r\n\"Beep_From_SysSpeaker\"=dword:00000001\r\n");
      TFrmSetupBeep f(nullptr, Speaker(true));
      f.show();
      QTest::mouseClick(f.RadioButton_Audio, Qt::LeftButton);
      QWidget* controls[] = {f.CheckBox_AllowSound, f.RadioButton_Beep, f.RadioButton_Audio, f.RadioButton_BeepWinAPI};
      QTest::keyClick(controls[target], Qt::Key(key));
      EXPECT_FALSE(f.isVisible());
      EXPECT_EQ(Stored(), (std::vector<int>{1, 0, 1, 0}));
    }
  }
}

TEST_F(SoundSetup, OtherKeysAreLeftToTheControl) {
  TFrmSetupBeep f(nullptr, Speaker(true));
  f.show();
  const QByteArray afterOpening = File();
  QTest::keyClick(f.CheckBox_AllowSound, Qt::Key_Space);
  EXPECT_FALSE(f.CheckBox_AllowSound->isChecked());
  EXPECT_FALSE(f.RadioButton_Beep->isEnabled());
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(File(), afterOpening);
}

TEST_F(SoundSetup, ClearedCheckBoxDisablesTheRadioButtonsAndOkStoresBeepOnZero) {
  TFrmSetupBeep f(nullptr, Speaker(true));
  f.show();
  QTest::mouseClick(f.RadioButton_BeepWinAPI, Qt::LeftButton);
  QTest::mouseClick(f.CheckBox_AllowSound, Qt::LeftButton);
  for (QRadioButton* r : {f.RadioButton_Beep, f.RadioButton_Audio, f.RadioButton_BeepWinAPI})
    EXPECT_FALSE(r->isEnabled());
  QTest::mouseClick(f.Button_OK, Qt::LeftButton);
  EXPECT_FALSE(f.isVisible());
  // A disabled radio button still gives its state.
  EXPECT_EQ(Stored(), (std::vector<int>{0, 0, 0, 1}));
  // Checking the box again enables them.
  TFrmSetupBeep again(nullptr, Speaker(true));
  EXPECT_FALSE(again.RadioButton_BeepWinAPI->isEnabled());
  QTest::mouseClick(again.CheckBox_AllowSound, Qt::LeftButton);
  EXPECT_TRUE(again.RadioButton_BeepWinAPI->isEnabled());
  EXPECT_TRUE(again.RadioButton_BeepWinAPI->isChecked());
}

// OK that cannot store the choice says so and leaves the dialog open with
// the choice in it; once the folder can take the file, OK stores it.
TEST_F(SoundSetup, OkThatCannotStoreSaysSoAndStaysOpen) {
  fake::FakePlatform platform;
  // A file where the settings folder should be: nothing can be written.
  const QString folder = QFileInfo(path_).absolutePath();
  {
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  TFrmSetupBeep f(nullptr, Speaker(true));
  f.show();
  QTest::mouseClick(f.RadioButton_Audio, Qt::LeftButton);
  QTest::mouseClick(f.Button_OK, Qt::LeftButton);
  EXPECT_TRUE(f.isVisible());
  ASSERT_EQ(platform.messageBoxes.shown.size(), 1u);
  EXPECT_TRUE(platform.messageBoxes.shown[0].second.startsWith(QStringLiteral("Настройки не сохранены.")))
      << platform.messageBoxes.shown[0].second.toStdString();
  EXPECT_TRUE(f.RadioButton_Audio->isChecked());

  ASSERT_TRUE(QFile::remove(folder));
  QTest::mouseClick(f.Button_OK, Qt::LeftButton);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(platform.messageBoxes.shown.size(), 1u);
  EXPECT_EQ(Stored(), (std::vector<int>{1, 0, 1, 0}));
}

// A speaker the user cannot open: its choice is shown, with its stored
// state, but cannot be made, and a line under the box says why. The other
// ways stay, and OK stores what is shown.
TEST_F(SoundSetup, AnUnusableSpeakerCannotBeChosen) {
  {
    TFrmSetupBeep usable(nullptr, Speaker(true));
    usable.show();
    EXPECT_FALSE(usable.L_SpeakerNote->isVisible());
  }
  TFrmSetupBeep f(nullptr, Speaker(false));
  f.show();
  EXPECT_TRUE(f.RadioButton_Beep->isChecked());  // the first start's default
  EXPECT_FALSE(f.RadioButton_Beep->isEnabled());
  EXPECT_TRUE(f.RadioButton_Audio->isEnabled());
  EXPECT_TRUE(f.L_SpeakerNote->isVisible());
  EXPECT_EQ(f.L_SpeakerNote->text(), "Системный динамик недоступен");
  // Clearing and checking the box again enables only the usable ways.
  QTest::mouseClick(f.CheckBox_AllowSound, Qt::LeftButton);
  QTest::mouseClick(f.CheckBox_AllowSound, Qt::LeftButton);
  EXPECT_FALSE(f.RadioButton_Beep->isEnabled());
  EXPECT_TRUE(f.RadioButton_BeepWinAPI->isEnabled());
  QTest::mouseClick(f.RadioButton_Beep, Qt::LeftButton);
  EXPECT_TRUE(f.RadioButton_Beep->isChecked());
  QTest::mouseClick(f.RadioButton_Audio, Qt::LeftButton);
  QTest::mouseClick(f.RadioButton_Beep, Qt::LeftButton);
  EXPECT_FALSE(f.RadioButton_Beep->isChecked());
  QTest::mouseClick(f.Button_OK, Qt::LeftButton);
  EXPECT_EQ(Stored(), (std::vector<int>{1, 0, 1, 0}));
}

}  // namespace
