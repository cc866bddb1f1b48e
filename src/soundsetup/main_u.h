#pragma once
// soundsetup's one dialog: whether brimvale gives sound signals, and in
// which way. It reads and writes the stored sound settings and nothing else.
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QGroupBox;
class QPushButton;
class QRadioButton;

// The four stored values as the tool holds them while the dialog is open,
// and the reading aloud below them.
struct SetupSettings {
  bool Beep_On = true;
  bool Beep_From_SysSpeaker = true;
  bool Beep_From_Auduo = false;
  bool Sound_From_WinAPI = false;
  bool Read_Aloud = false;
};

// Defaults, then the stored values in the tool's order (a read error ends
// the reading), then the four written straight back; Read_Aloud is read
// last and written only by its own save. An error goes to the system log;
// the dialog opens all the same.
SetupSettings LoadSetupSettings();
// Writes all four values: empty when they are stored, else why not (also
// in the system log).
QString SaveSetupSettings(const SetupSettings& s);

// Stores the reading aloud of questions (Read_Aloud): empty when stored,
// else why not (also in the system log).
QString SaveReadAloud(bool on);

// Where the dialog reads and writes its values, and whether the PC speaker
// can be opened by the user whose values they are: the running user's own
// unless the program hands the dialog another user's (soundsetup --user).
struct SetupStore {
  std::function<SetupSettings()> load;
  std::function<QString(const SetupSettings&)> save;  // empty, or why not stored
  std::function<bool()> speakerUsable;
  std::function<QString(bool)> saveReadAloud;  // empty, or why not stored
};
SetupStore OwnSetupStore();

// The program's title, as the desktop shows it.
extern const char* const kSoundSetupTitle;

class TFrmSetupBeep : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmSetupBeep(QWidget* parent = nullptr, SetupStore store = OwnSetupStore());

  QGroupBox* GB1;
  QCheckBox* CheckBox_AllowSound;
  QRadioButton* RadioButton_Beep;
  QRadioButton* RadioButton_Audio;
  QRadioButton* RadioButton_BeepWinAPI;
  QPushButton* Button_OK;
  QPushButton* Button_Cancel;
  // Shown under the group box when the speaker cannot be opened.
  QLabel* L_SpeakerNote;
  // Below the buttons, in room added to the dialog for it.
  QCheckBox* CheckBox_ReadAloud;

  // The values as the dialog last read them.
  SetupSettings Settings;

  void FormCreate();
  void CheckBox_AllowSoundClick();
  // key is the typed character; Enter clicks OK.
  void CheckBox_AllowSoundKeyPress(QObject* sender, QChar key);
  void Button_OKClick();
  void Button_CancelClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SetupStore store_;
  bool speakerUsable_ = true;
  void SetRadioStates(bool beep, bool audio, bool winApi);
  void CreateSignalsBox();
};
