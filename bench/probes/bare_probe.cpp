// The bare reference for start-up: a program that opens SDL and the SQLite store and reads it.
#include <SDL.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>

int main(int argc, char** argv) {
  std::string folder = ".";
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--data-dir") folder = argv[i + 1];
  if (SDL_Init(SDL_INIT_EVENTS) != 0) return 1;
  sqlite3* db = nullptr;
  if (sqlite3_open((folder + "/prefs.db").c_str(), &db) != SQLITE_OK) return 1;
  sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL)",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "SELECT * FROM prefs", nullptr, nullptr, nullptr);
  _exit(0);
}
