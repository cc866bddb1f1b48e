#pragma once
// The start menu: background, start button, close button, the maker's
// copyright notice and the quit confirmation panel. The form is the page
// "TabSheet_Menu" of the main window's page control.
#include <cstdint>

#include "screens/screen_hooks.h"
#include "screens/screen_host.h"
#include "screens/yes_no_panel.h"

class TImage;
class TLabel;
class TImageMouse;
class TPNGCells;

class TFormMenu : public TScreenForm {
  Q_OBJECT
 public:
  explicit TFormMenu(QWidget* parent = nullptr);
  ~TFormMenu() override;

  // One-time layout, run by the main window at its first show.
  void LayoutMenu();
  // Starts a new exam ticket; the start button is enabled again on every path.
  void StartTicket();

  void FormKeyDown(QObject* sender, uint16_t& key, Qt::KeyboardModifiers shift) override;

  void Img_MenuClose_YesClick(QObject* sender);
  void Img_MenuClose_NoClick(QObject* sender);

  void ResetStartButton();
  void SelectQuitYes();
  void SelectQuitNo();

  // Controls (children of this page).
  TImage* Img_Background = nullptr;
  TLabel* L_Copyr = nullptr;
  TImageMouse* ImgMenu_Start = nullptr;
  TPNGCells* PNGCells_StartMenu = nullptr;
  TImageMouse* Img_CloseButton = nullptr;
  TPNGCells* PNGCells_CloseButton = nullptr;
  // The quit panel; its controls are Img_MenuClose, Img_MenuClose_Yes and
  // Img_MenuClose_No.
  TYesNoPanel QuitPanel;
  TImage* Img_MenuClose = nullptr;
  TImage* Img_MenuClose_Yes = nullptr;
  TImage* Img_MenuClose_No = nullptr;

  ScreenHooks Hooks = ScreenHooks::Defaults();

  // The maker's copyright notice (two lines).
  static QString CopyrightText();

 private:
  void HandleKeyDown(uint16_t key);
};
