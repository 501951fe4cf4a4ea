#pragma once
// The folder that holds the game's saved data (the key-value database and the voice files), and
// the folder that holds what the game keeps only to start faster and can make again.
#include <string>

class DataFolder {
 public:
  // The folder given on the command line (--data-dir); an empty text removes the override.
  static void SetOverride(const std::string& dir);
  // The override, else $XDG_DATA_HOME/voicepets when that is set and absolute, else
  // $HOME/.local/share/voicepets. The folder is created with its parents the first time a
  // path is handed out; a failure is logged once and the path is returned anyway.
  static std::string Path();
  // Forgets the override and the created folder (tests).
  static void Reset();

  // One running game per data folder: takes the lock file "voicepets.lock" in `folder` (an
  // advisory lock the system drops when the process ends, however it ends). False, with the
  // reason in *err, when another process holds it or the file cannot be made. A lock this
  // process holds already is kept. Unlock lets it go (a restart does so before it runs again).
  static bool Lock(const std::string& folder, std::string* err);
  static void Unlock();
};

// Where the game's caches live (the sounds it makes at start, say): never the player's data, so
// that the data folder can be moved or copied as a whole without them.
class CacheFolder {
 public:
  // The folder given on the command line (--cache-dir); an empty text removes the override.
  static void SetOverride(const std::string& dir);
  // The override, else $XDG_CACHE_HOME/voicepets when that is set and absolute, else
  // $HOME/.cache/voicepets; created with its parents. Empty (nothing is cached) when no home
  // folder is known or the folder cannot be made; the reason is logged once.
  static std::string Path();
  static void Reset();  // forgets the override (tests)
};
