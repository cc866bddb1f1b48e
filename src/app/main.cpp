/*
 * Runs the closed-hours screen for exactly "--closed TEXT", otherwise the trainer.
 */
#include <cstring>

#include "app/closed_screen.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--closed") == 0) return RunClosedScreen(1, argv, argv[2]);
  return RunBrimvale(argc, argv);
}
