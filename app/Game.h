#pragma once
#include "app/Options.h"

// Runs the game as the options say (window or headless, scenario or not); returns the exit status.
int RunGame(const Options& options);
// A clean quit: what --audio-out recorded is written, the store is flushed, the world emptied
// and the data folder's lock let go. False when --audio-out could not be written.
bool ShutDown(const Options& options);
