#include "screens/form_menu.h"

#include "assets/pngcells.h"
#include "controls/image.h"
#include "controls/imagemouse.h"
#include "controls/label.h"
#include "controls/stripcell.h"
#include "questionbank/tickets_db.h"
#include "screens/screen_util.h"
#include "shell/layout.h"
#include "sound/signals.h"
#include "ticket/ticket_state.h"

using screens::NewImage;
using screens::NewStrip;
using screens::Shown;

namespace {
// The layout's pictures, in the order it loads them (layout_picture.h).
using screens::FirstLoad;
const screens::Picture kBackground(FirstLoad::Menu, "StartPic.BPF");
const screens::Strip kCloseButton(FirstLoad::Menu, "BtnClose.BPF");
const screens::Strip kStartButton(FirstLoad::Menu, "MenuStart.BPF");
const screens::Strip kQuitPanel(FirstLoad::Menu, "PanelQuit.BPF");
const screens::Strip kQuitYes(FirstLoad::Menu, "QuitYes.BPF");
const screens::Strip kQuitNo(FirstLoad::Menu, "QuitNo.BPF");
}  // namespace

TFormMenu::TFormMenu(QWidget* parent) : TScreenForm(parent) {
  setObjectName(QStringLiteral("TabSheet_Menu"));

  // Created back to front: later siblings are drawn over earlier ones.
  Img_Background = NewImage(this, "Img_Background", false);
  L_Copyr = new TLabel(this);
  L_Copyr->setObjectName(QStringLiteral("L_Copyr"));
  L_Copyr->SetAlignment(Qt::AlignRight);
  L_Copyr->SetTransparent(true);
  L_Copyr->SetFontName(QStringLiteral("Arial"));
  L_Copyr->SetFontColor(QColor(104, 104, 104));
  L_Copyr->SetAutoSize(true);

  ImgMenu_Start = static_cast<TImageMouse*>(NewImage(this, "ImgMenu_Start", true));
  Img_CloseButton = static_cast<TImageMouse*>(NewImage(this, "Img_CloseButton", true));
  QuitPanel.Create(this, QStringLiteral("MenuClose"), 2);
  Img_MenuClose = QuitPanel.Panel;
  Img_MenuClose_Yes = QuitPanel.Yes;
  Img_MenuClose_No = QuitPanel.No;

  PNGCells_StartMenu = NewStrip(this, "PNGCells_StartMenu", 4);
  PNGCells_CloseButton = NewStrip(this, "PNGCells_CloseButton", 3);

  // The start button rests on cell 2 and lights cell 4 under the pointer;
  // a release opens no cell of its own, the start shows its press.
  WireStripButton(
      this, ImgMenu_Start, [this] { return PNGCells_StartMenu; },
      {.RestCell = 2, .HoverCell = 4, .ReleasedCell = 0, .EnterArms = false},
      [this] { screens::HandKeyToMain(this, vk::Enter); });
  // The close button sleeps while the quit panel is up.
  WireStripButton(
      this, Img_CloseButton, [this] { return PNGCells_CloseButton; },
      {.Ready = [this] { return !QuitPanel.IsShown(); }}, [this] { screens::HandKeyToMain(this, vk::Escape); });
  connect(Img_MenuClose_Yes, &TImage::Click, this, [this](TImage* s) { Img_MenuClose_YesClick(s); });
  connect(Img_MenuClose_No, &TImage::Click, this, [this](TImage* s) { Img_MenuClose_NoClick(s); });
}

TFormMenu::~TFormMenu() = default;

QString TFormMenu::CopyrightText() { return QStringLiteral("© 2024 Тарвонел\nВсе права защищены"); }

void TFormMenu::LayoutMenu() {
  const LayoutValues& v = Layout();
  const int SW = v.MonitorWidth, SH = v.MonitorHeight;
  const int OX = v.LayoutOriginX, OY = v.LayoutOriginY, AW = v.LayoutWidth, AH = v.LayoutHeight;

  // Background, centred on the screen.
  screens::LoadImage(Img_Background, kBackground);
  Img_Background->move(v.MonitorLeft + SW / 2 - Img_Background->width() / 2,
                       v.MonitorTop + SH / 2 - Img_Background->height() / 2);

  // The copyright notice, its right edge 40 units inside the design area.
  L_Copyr->SetCaption(CopyrightText());
  L_Copyr->SetFontHeight(R(-9));
  L_Copyr->AdjustBounds();
  L_Copyr->move(OX + AW - L_Copyr->width() - R(40), OY + AH / 2 + R(245));

  // Close button, flush with the screen's top-right corner.
  screens::LoadStrip(PNGCells_CloseButton, kCloseButton);
  ShowStripCell(Img_CloseButton, PNGCells_CloseButton, 1);
  Img_CloseButton->move(SW - Img_CloseButton->width(), 0);

  // Start button.
  screens::LoadStrip(PNGCells_StartMenu, kStartButton);
  ShowStripCell(ImgMenu_Start, PNGCells_StartMenu, 2);
  ImgMenu_Start->move(OX + R(533), OY + AH / 2 + R(114));
  ResetStartButton();

  // Quit panel over the start button's place.
  QuitPanel.Load(kQuitPanel, kQuitYes, kQuitNo);
  QuitPanel.Place(ImgMenu_Start->pos() - QPoint(R(36), R(48)), QPoint(R(6), R(66)));
  SelectQuitYes();
}

void TFormMenu::ResetStartButton() {
  ShowStripCell(ImgMenu_Start, PNGCells_StartMenu, 2);
  ImgMenu_Start->SetTag(0);
}

void TFormMenu::SelectQuitYes() { QuitPanel.Choose(true); }

void TFormMenu::SelectQuitNo() { QuitPanel.Choose(false); }

void TFormMenu::FormKeyDown(QObject*, uint16_t& key, Qt::KeyboardModifiers) {
  // Whatever happens inside (a wait that runs other handlers, a ticket
  // that fails to start), the menu takes keys again afterwards.
  const uint16_t k = key;
  GuardKeyDown([this, k] { HandleKeyDown(k); });
}

void TFormMenu::HandleKeyDown(uint16_t k) {
  if (HeldEnterOrEscape(k)) return;
  if (SignalPlaying) return;

  const bool panelShown = QuitPanel.IsShown();
  if (k == vk::Enter || k == vk::Space) {
    if (panelShown && QuitPanel.YesChosen()) {
      QuitPanel.Press(true, Hooks.Wait, 70);
      Hooks.PlayClose();
      CloseHost();
      return;
    }
    if (panelShown) {
      QuitPanel.Press(false, Hooks.Wait, 70, 200);
      QuitPanel.SetShown(false);
      SelectQuitYes();
      ImgMenu_Start->show();
      return;
    }
    ShowStripCell(ImgMenu_Start, PNGCells_StartMenu, 3);
    Hooks.Wait(100);
    ShowStripCell(ImgMenu_Start, PNGCells_StartMenu, 2);
    Hooks.Wait(10);
    StartTicket();
    return;
  }

  if (k == vk::Escape) {
    if (panelShown) {
      if (QuitPanel.NoChosen()) QuitPanel.Press(false, Hooks.Wait, 70, 200);
    } else {
      SelectQuitYes();
      QuitPanel.ShowPanelCell();
    }
    const bool open = !QuitPanel.IsShown();
    QuitPanel.SetShown(open);
    ImgMenu_Start->setVisible(!open);
    return;
  }

  if (k == vk::Up && Shown(Img_MenuClose_Yes)) SelectQuitYes();
  if (k == vk::Down && Shown(Img_MenuClose_No)) SelectQuitNo();
}

void TFormMenu::StartTicket() {
  ImgMenu_Start->setEnabled(false);
  if (ImgMenu_Start->Tag() == 1) ShowStripCell(ImgMenu_Start, PNGCells_StartMenu, 2);
  // The start button takes the mouse again however the start ends.
  struct Reenable {
    QWidget* button;
    ~Reenable() { button->setEnabled(true); }
  } reenable{ImgMenu_Start};

  try {
    Hooks.Wait(100);
    Hooks.PlayHorn();

    TDataModule_DB& bank = DataModule_DB();
    if (bank.ProgramFolder().isEmpty()) bank.SetProgramFolder(Layout().ProgramFolder);
    bank.OpenQuestionBank();
    // A ticket needs ten readable questions: without them the learner is
    // told so and stays on the menu, rather than meeting an empty ticket.
    if (!bank.IsUsable()) {
      QString message = screens::ReadErrorText(QLatin1String(questionbank::kBankFileName));
      const QString reason = bank.StatusText();
      if (!reason.isEmpty() && reason != message) message += QLatin1Char('\n') + reason;
      ReportError(message);
      return;
    }

    ShowPage(Page::Ticket);
  } catch (...) {
    // Nothing of a failed start is left half-done on the menu; the
    // button is enabled again below.
  }
}

void TFormMenu::Img_MenuClose_YesClick(QObject*) {
  SelectQuitYes();
  Hooks.Wait(50);
  screens::HandKeyToMain(this, vk::Enter);
}

void TFormMenu::Img_MenuClose_NoClick(QObject*) {
  SelectQuitNo();
  Hooks.Wait(50);
  screens::HandKeyToMain(this, vk::Escape);
}
