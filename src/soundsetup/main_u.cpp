#include "soundsetup/main_u.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <array>

#include "platform/services.h"
#include "platform/speaker.h"
#include "platform/system_log.h"
#include "platform/window_frame.h"
#include "sound/store.h"

const char* const kSoundSetupTitle = "Настройка звуковых сигналов программы";

namespace {

// The dialog's face: a sans face 11 pixels high.
QFont DialogFont(bool bold = false) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(11);
  f.setBold(bold);
  return f;
}

// The system's hot-light colour, in which the group box's title stands.
const QColor kHotLight(0, 102, 204);

}  // namespace

namespace {

// The four values, in the order soundsetup reads and writes them.
std::array<soundstore::BoolSetting, 4> Values(SetupSettings& s) {
  return {{
      {soundstore::kBeepOn, &s.Beep_On},
      {soundstore::kBeepFromSysSpeaker, &s.Beep_From_SysSpeaker},
      {soundstore::kBeepFromAuduo, &s.Beep_From_Auduo},
      {soundstore::kSoundFromWinAPI, &s.Sound_From_WinAPI},
  }};
}

}  // namespace

SetupSettings LoadSetupSettings() {
  SetupSettings s;
  const auto values = Values(s);
  const soundstore::BoolSetting read[] = {
      values[0], values[1], values[2], values[3], {soundstore::kReadAloud, &s.Read_Aloud}};
  // Read and written back from one reading of the file.
  const soundstore::Outcome outcome = soundstore::LoadAndSaveBoolSettings(soundstore::SettingsFilePath(), read, values);
  if (!outcome.ok)
    platform::SystemLog(platform::LogPriority::Warning, QStringLiteral("soundsetup: ") + outcome.problem);
  return s;
}

QString SaveSetupSettings(const SetupSettings& settings) {
  SetupSettings s = settings;
  const soundstore::Outcome outcome = soundstore::SaveBoolSettings(soundstore::SettingsFilePath(), Values(s));
  if (!outcome.ok) platform::SystemLog(platform::LogPriority::Error, QStringLiteral("soundsetup: ") + outcome.problem);
  return outcome.problem;
}

QString SaveReadAloud(bool on) {
  const soundstore::BoolSetting value[] = {{soundstore::kReadAloud, &on}};
  const soundstore::Outcome outcome = soundstore::SaveBoolSettings(soundstore::SettingsFilePath(), value);
  if (!outcome.ok) platform::SystemLog(platform::LogPriority::Error, QStringLiteral("soundsetup: ") + outcome.problem);
  return outcome.problem;
}

SetupStore OwnSetupStore() {
  return {LoadSetupSettings, SaveSetupSettings, [] { return platform::CanOpenSpeakerDevice(); }, SaveReadAloud};
}

TFrmSetupBeep::TFrmSetupBeep(QWidget* parent, SetupStore store)
    : QWidget(parent, Qt::Dialog), store_(std::move(store)) {
  setObjectName(QStringLiteral("FrmSetupBeep"));
  setWindowTitle(QStringLiteral("Настройка звуковых сигналов"));
  // The signals' dialog, with a row below it for reading aloud.
  setFixedSize(281, 226);
  setFont(DialogFont());
  setAutoFillBackground(true);
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);

  CreateSignalsBox();

  Button_OK = new QPushButton(QStringLiteral("OK"), this);
  Button_OK->setObjectName(QStringLiteral("Button_OK"));
  Button_OK->setGeometry(90, 160, 81, 25);
  Button_OK->setFont(DialogFont(true));
  Button_Cancel = new QPushButton(QStringLiteral("Отмена"), this);
  Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
  Button_Cancel->setGeometry(178, 160, 81, 25);
  Button_Cancel->setFont(DialogFont(true));
  // Neither button is the dialog's default; Enter on a button with the
  // focus clicks that button, as the system's buttons do.
  Button_OK->setAutoDefault(true);
  Button_Cancel->setAutoDefault(true);

  // After the buttons, so that it stays out of the way of the tab order.
  L_SpeakerNote = new QLabel(QStringLiteral("Системный динамик недоступен"), this);
  L_SpeakerNote->setObjectName(QStringLiteral("L_SpeakerNote"));
  L_SpeakerNote->setGeometry(19, 145, 241, 13);
  L_SpeakerNote->setAlignment(Qt::AlignCenter);
  L_SpeakerNote->hide();

  CheckBox_ReadAloud = new QCheckBox(QStringLiteral("Читать вопросы вслух"), this);
  CheckBox_ReadAloud->setObjectName(QStringLiteral("CheckBox_ReadAloud"));
  CheckBox_ReadAloud->setGeometry(43, 197, 200, 17);
  CheckBox_ReadAloud->setToolTip(QStringLiteral("Вопросы, ответы и итоги читает голос речевого синтезатора системы"));
  CheckBox_ReadAloud->installEventFilter(this);

  setTabOrder(CheckBox_AllowSound, RadioButton_Beep);
  setTabOrder(RadioButton_Beep, RadioButton_Audio);
  setTabOrder(RadioButton_Audio, RadioButton_BeepWinAPI);
  setTabOrder(RadioButton_BeepWinAPI, Button_OK);
  setTabOrder(Button_OK, Button_Cancel);
  setTabOrder(Button_Cancel, CheckBox_ReadAloud);

  connect(CheckBox_AllowSound, &QCheckBox::toggled, this, [this] { CheckBox_AllowSoundClick(); });
  connect(Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
  connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });

  // A fixed dialog: moved and closed, never minimised or maximised, and
  // centred on the screen with the frame the window manager gives it.
  platform::MarkAsFixedDialog(this);
  if (QScreen* screen = QGuiApplication::primaryScreen()) platform::CentreFrameOn(this, screen->geometry());
  platform::KeepFromMinimising(this);

  FormCreate();
}

// The box of the signals' choices, in the box title's colour; its
// controls keep the dialog's own.
void TFrmSetupBeep::CreateSignalsBox() {
  GB1 = new QGroupBox(QStringLiteral(" Звуковые сигналы программы "), this);
  GB1->setObjectName(QStringLiteral("GB1"));
  GB1->setGeometry(19, 15, 241, 129);
  GB1->setFont(DialogFont(true));
  // Only the enabled looks: disabled text keeps the system's grey.
  QPalette title = GB1->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    title.setColor(group, QPalette::WindowText, kHotLight);
    title.setColor(group, QPalette::Text, kHotLight);
  }
  GB1->setPalette(title);

  auto child = [this](QAbstractButton* b, const char* name, int x, int y, int w, int h) {
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, h);
    // The controls in the box keep the dialog's own face and text colour
    // rather than the box title's.
    b->setFont(DialogFont());
    QPalette own = b->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        own.setColor(group, role, palette().color(group, role));
    b->setPalette(own);
    b->installEventFilter(this);
  };
  CheckBox_AllowSound = new QCheckBox(QStringLiteral("Разрешить звуковые сигналы"), GB1);
  child(CheckBox_AllowSound, "CheckBox_AllowSound", 24, 24, 185, 17);
  CheckBox_AllowSound->setChecked(true);
  RadioButton_Beep = new QRadioButton(QStringLiteral("через системный динамик"), GB1);
  child(RadioButton_Beep, "RadioButton_Beep", 40, 48, 161, 17);
  RadioButton_Beep->setChecked(true);
  RadioButton_Audio = new QRadioButton(QStringLiteral("через аудио систему"), GB1);
  child(RadioButton_Audio, "RadioButton_Audio", 40, 70, 137, 17);
  RadioButton_BeepWinAPI = new QRadioButton(QStringLiteral("звуки WinAPI (NT-платформа)"), GB1);
  child(RadioButton_BeepWinAPI, "RadioButton_BeepWinAPI", 40, 92, 175, 17);
}

void TFrmSetupBeep::FormCreate() {
  Settings = store_.load();
  // Without the device the speaker's tones cannot sound: the choice stays
  // visible, with its stored state, but cannot be made.
  speakerUsable_ = !store_.speakerUsable || store_.speakerUsable();
  L_SpeakerNote->setVisible(!speakerUsable_);
  RadioButton_Beep->setToolTip(speakerUsable_ ? QString()
                                              : QStringLiteral("Устройство PC-динамика недоступно этому пользователю"));
  CheckBox_AllowSound->setChecked(Settings.Beep_On);
  CheckBox_ReadAloud->setChecked(Settings.Read_Aloud);
  SetRadioStates(Settings.Beep_From_SysSpeaker, Settings.Beep_From_Auduo, Settings.Sound_From_WinAPI);
  CheckBox_AllowSoundClick();
}

void TFrmSetupBeep::SetRadioStates(bool beep, bool audio, bool winApi) {
  // Set one after the other, each checked one clearing the others, so the
  // last true value wins and all false leaves none checked (which an
  // exclusive group would not allow).
  QRadioButton* radios[] = {RadioButton_Beep, RadioButton_Audio, RadioButton_BeepWinAPI};
  const bool states[] = {beep, audio, winApi};
  for (QRadioButton* r : radios) r->setAutoExclusive(false);
  for (int i = 0; i < 3; ++i) {
    if (states[i]) {
      for (QRadioButton* r : radios) r->setChecked(r == radios[i]);
    } else {
      radios[i]->setChecked(false);
    }
  }
  for (QRadioButton* r : radios) r->setAutoExclusive(true);
}

void TFrmSetupBeep::CheckBox_AllowSoundClick() {
  const bool on = CheckBox_AllowSound->isChecked();
  RadioButton_Beep->setEnabled(on && speakerUsable_);
  RadioButton_Audio->setEnabled(on);
  RadioButton_BeepWinAPI->setEnabled(on);
}

void TFrmSetupBeep::CheckBox_AllowSoundKeyPress(QObject*, QChar key) {
  if (key == QChar(13)) Button_OK->click();
}

bool TFrmSetupBeep::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* e = static_cast<QKeyEvent*>(event);
    // Both Enter keys type the character 13.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      CheckBox_AllowSoundKeyPress(watched, QChar(13));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFrmSetupBeep::Button_OKClick() {
  // A disabled radio button still gives its state.
  Settings.Beep_On = CheckBox_AllowSound->isChecked();
  Settings.Beep_From_SysSpeaker = RadioButton_Beep->isChecked();
  Settings.Beep_From_Auduo = RadioButton_Audio->isChecked();
  Settings.Sound_From_WinAPI = RadioButton_BeepWinAPI->isChecked();
  Settings.Read_Aloud = CheckBox_ReadAloud->isChecked();
  QString problem = store_.save(Settings);
  if (problem.isEmpty() && store_.saveReadAloud) problem = store_.saveReadAloud(Settings.Read_Aloud);
  if (!problem.isEmpty()) {
    // Closing now would tell the operator the choice was kept: the dialog
    // stays, with the choice in it, to try again or cancel.
    if (auto* boxes = platform::services().messageBoxes)
      boxes->ShowWarning(windowTitle(), QStringLiteral("Настройки не сохранены.\r") + problem);
    return;
  }
  close();
}

void TFrmSetupBeep::Button_CancelClick() { close(); }
