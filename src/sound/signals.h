#pragma once
// The five sound signals.

// Set while a signal plays to its end; the main window drops every key
// press meanwhile.
extern bool SignalPlaying;

void InitSound();
void CloseSound();
void PlayOpenSignal();
void PlayCloseSignal();
void PlayHornSignal();
void PlayWinSignal();
void PlayLoseSignal();
