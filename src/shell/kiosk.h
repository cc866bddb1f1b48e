#pragma once
// Kiosk measures and the small system helpers every screen uses.
#include <cstdint>

class QWidget;

// Lock (on) or release (off) the system key combinations for window.
void SetSystemKeysLocked(QWidget* window, bool on);
// Point a lock that is in force at another window.
void RelockSystemKeys(QWidget* window);
QWidget* LockWindow();
// Whether the lock was asked for and not released (it may be being taken
// back right now).
bool KeyLockWanted();
// Whether the keyboard is locked right now: the lock service's real state.
bool KeyLockState();

void HoldOffScreenSaver();
void RestoreScreenSaver();

// 255 not yet set, 0 hidden, 1 shown.
uint8_t CursorState();
void SetCursorShown(bool shown);
void CentreCursor();

// Serves events until at least ms have passed, without spinning a core.
// Returns at once while the program is ending.
void WaitPumping(int ms);

// The system stops the program (a termination signal): waits return at
// once and no report or warning opens any more.
bool ProgramEnding();
void SetProgramEnding(bool ending);

class QString;
// Starts program with its parameters and returns when it has ended,
// serving events every 200 ms meanwhile; false when it could not start.
bool RunAndWait(const QString& program, const QString& parameters);
