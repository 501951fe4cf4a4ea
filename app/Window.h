#pragma once
#include "app/Options.h"

// The windowed run, after the run's start-up: frames on the real clock until the window is
// closed, the game quits or --seconds have passed; then --screenshot. A scenario (--script) plays
// in the window and decides alone when the run ends. Without a display it says so in one line
// and returns 1. The caller shuts down (flushing the store).
int RunWindow(const Options& options);
