#pragma once
// The program entry of brimvale: the start-up order, the running-copy
// check, the layout choice and the too-small-screen branch.
int RunBrimvale(int argc, char** argv);
