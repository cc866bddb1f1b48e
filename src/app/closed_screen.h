#pragma once
// The seat's screen outside its opening hours (brimvale --closed TEXT, run
// by the kiosk session): black over the whole monitor, the text in the
// middle, the pointer hidden. It holds nothing of the screen saver's, so
// the display may power off; it runs until the session ends it.
int RunClosedScreen(int argc, char** argv, const char* text);
