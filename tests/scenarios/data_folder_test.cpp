// Starting the game on a data folder: one game per folder, and settings or stores that cannot
// work stop the start with a clear message instead of showing a new game over the saved one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "engine/storage/Prefs.h"
#include "support/Run.h"

namespace {

bool Has(const RunResult& r, const std::string& text) { return r.err.find(text) != std::string::npos; }

// A game that ran on the folder and left coins in it.
void SavedGame(const std::string& folder, int coins) {
  ASSERT_TRUE(Prefs::Open(folder + "/prefs.db"));
  Prefs::SetInt("Coin", coins);
  ASSERT_TRUE(Prefs::Save());
  Prefs::Close();
}

TEST(DataFolderLock, ASecondGameOnTheSameFolderIsRefused) {
  TempDir dir;
  // This process stands in for a game already running there.
  std::string err;
  ASSERT_TRUE(DataFolder::Lock(dir.path, &err)) << err;
  auto r = RunProgram({"--headless", "--data-dir", dir.path, "--seconds", "0.1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r, "another copy of the game is running on the data folder " + dir.path + " (process " +
                         std::to_string(getpid()) + ")"))
      << r.err;
  EXPECT_FALSE(Files::Exists(dir.path + "/prefs.db")) << "the store was not even opened";

  // Another folder is no trouble, and once the first game has quit the folder is free again.
  TempDir other;
  EXPECT_EQ(RunProgram({"--headless", "--data-dir", other.path, "--seconds", "0.1"}).status, 0);
  DataFolder::Unlock();
  r = RunProgram({"--headless", "--data-dir", dir.path, "--seconds", "0.1"});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(DataFolderLock, AGameThatDiedLeavesTheFolderFree) {
  TempDir dir;
  const pid_t pid = fork();
  if (pid == 0) {
    if (DataFolder::Lock(dir.path, nullptr)) raise(SIGKILL);  // killed while holding it
    _exit(1);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFSIGNALED(st));
  auto r = RunProgram({"--headless", "--data-dir", dir.path, "--seconds", "0.1"});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(DataFolderLock, ARestartTakesTheLockAlongAndKeepsIt) {
  TempDir dir, scripts;
  const std::string scn = scripts.path + "/restart.scn";
  ASSERT_TRUE(Files::WriteAtomic(scn, "wait 0.2\nrestart\nwait 0.2\nrestart\nwait 0.2\nexpect-log \"Splash scene ready\"\n"));
  auto r = RunProgram({"--headless", "--data-dir", dir.path, "--script", scn});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r, "scenario passed: 1 expectations")) << r.err;
  // Nobody holds it once the game has quit.
  std::string err;
  EXPECT_TRUE(DataFolder::Lock(dir.path, &err)) << err;
  DataFolder::Unlock();
}

TEST(StartUp, SettingsThatCannotWorkAreRefusedAtStart) {
  TempDir dir;
  const std::string file = dir.path + "/a-file";
  ASSERT_TRUE(Files::WriteAtomic(file, "x"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--data-dir", file}, "--data-dir " + file + " cannot be a folder"},
      {{"--data-dir", file + "/below"}, "--data-dir " + file + "/below cannot be a folder"},
      {{"--data-dir", dir.path + "/data", "--audio-out", dir.path + "/no/such/folder/out.wav"},
       "--audio-out " + dir.path + "/no/such/folder/out.wav cannot be written"},
      {{"--data-dir", dir.path + "/data", "--audio-out", dir.path}, "--audio-out " + dir.path + " cannot be written"},
      {{"--data-dir", dir.path + "/data", "--cache-dir", file}, "--cache-dir " + file + " cannot be a folder"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args{"--headless", "--seconds", "0.1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunProgram(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r, c.message)) << r.err;
  }
  std::string kept;
  ASSERT_TRUE(Files::ReadAll(file, kept));
  EXPECT_EQ(kept, "x");
  // A file that can be written is left as it was until the run writes it.
  const std::string wav = dir.path + "/out.wav";
  auto r = RunProgram({"--headless", "--data-dir", dir.path + "/data", "--audio-out", wav, "--seconds", "0.5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Files::Exists(wav));
}

// The sounds the game makes at start are kept in the cache folder, never among the player's
// data, wherever the data folder is.
TEST(CacheFolder, TheSoundCacheIsKeptInTheCacheFolder) {
  TempDir dir;
  struct Case {
    const char* what;
    std::vector<std::string> settings, env;
    std::string cache;  // where the file is made
  } cases[] = {
      {"XDG_CACHE_HOME", {}, {"XDG_CACHE_HOME=" + dir.path + "/xdg"}, dir.path + "/xdg/voicepets/sounds.cache"},
      {"no XDG_CACHE_HOME", {}, {"XDG_CACHE_HOME", "HOME=" + dir.path + "/home"},
       dir.path + "/home/.cache/voicepets/sounds.cache"},
      {"a relative XDG_CACHE_HOME", {}, {"XDG_CACHE_HOME=relative", "HOME=" + dir.path + "/home2"},
       dir.path + "/home2/.cache/voicepets/sounds.cache"},
      {"--cache-dir", {"--cache-dir", dir.path + "/given"}, {}, dir.path + "/given/sounds.cache"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir data;
    std::vector<std::string> args{"--headless", "--data-dir", data.path, "--seconds", "1"};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    auto r = RunProgram(args, "", c.env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Files::Exists(c.cache));
    EXPECT_FALSE(Files::Exists(data.path + "/sounds.cache"));
  }
}

// A sound cache that an older build kept in the data folder is removed at the first start
// (the log says so); one the player asked for there with --cache-dir stays.
TEST(CacheFolder, AnOlderBuildsSoundCacheInTheDataFolderIsRemovedOnce) {
  TempDir data, cache;
  SavedGame(data.path, 4321);
  ASSERT_TRUE(Files::WriteAtomic(data.path + "/sounds.cache", std::string(1 << 20, 'x')));
  const std::vector<std::string> args{"--headless", "--data-dir", data.path, "--cache-dir", cache.path, "--seconds", "1"};
  const std::string line = "Removed the sound cache an older build kept in the data folder: " + data.path + "/sounds.cache";
  auto r = RunProgram(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r, line)) << r.err;
  EXPECT_FALSE(Files::Exists(data.path + "/sounds.cache"));
  EXPECT_TRUE(Files::Exists(cache.path + "/sounds.cache"));
  r = RunProgram(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Has(r, "Removed the sound cache")) << r.err;
  EXPECT_EQ(Prefs::ReadFlushed(data.path + "/prefs.db", "Coin"), std::optional<Prefs::Value>(4321));

  r = RunProgram({"--headless", "--data-dir", data.path, "--cache-dir", data.path, "--seconds", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = RunProgram({"--headless", "--data-dir", data.path, "--cache-dir", data.path, "--seconds", "0.1"});
  EXPECT_FALSE(Has(r, "Removed the sound cache")) << r.err;
  EXPECT_TRUE(Files::Exists(data.path + "/sounds.cache"));
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Starts the game and kills it (SIGKILL) after `ms` milliseconds.
void KilledStart(const std::vector<std::string>& args, int ms) {
  const pid_t pid = StartProgram(args, "/dev/null", "/dev/null");
  usleep(useconds_t(ms) * 1000);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Starts killed at any moment (a first start each, with no sound cache yet) leave temporary
// files behind; the next start removes every one of the game's, in the data folder and in the
// cache folder, except one that another game sharing the cache folder is writing. What the
// player had is all there, and stays there.
TEST(Leftovers, TheNextStartRemovesWhatKilledStartsLeft) {
  TempDir data, cache, io;
  SavedGame(data.path, 4321);
  const std::string voice = "animal_0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.wav";
  const std::vector<std::string> args{"--headless", "--data-dir", data.path, "--cache-dir", cache.path, "--seconds", "1"};
  const std::string remote = io.path + "/remote.json";
  ASSERT_TRUE(Files::WriteAtomic(remote, R"({"bannerad":false})"));
  std::vector<std::string> killed = args;
  killed.insert(killed.end(), {"--remote-config", remote, "--seconds", "30"});  // the last --seconds counts
  for (int i = 0; i < 8; ++i) {
    Files::Remove(cache.path + "/sounds.cache");
    KilledStart(killed, 10 + 15 * i);
  }
  // And what older builds left, which the kills may have missed.
  for (const std::string& name : std::vector<std::string>{"remote-config.json.tmp-Ab12Cd", "consent.json.tmp-Ab12Cd", "sounds.cache.tmp-Ab12Cd",
                                  "ANIMAL_JSON.unreadable-1.json.tmp-Ab12Cd", voice + ".tmp-Ab12Cd"})
    ASSERT_TRUE(Files::WriteAtomic(data.path + "/" + name, "partial"));
  ASSERT_TRUE(Files::WriteAtomic(cache.path + "/sounds.cache.tmp-Ab12Cd", "partial"));
  // Not the game's: kept.
  const std::set<std::string> others{"notes.tmp-Ab12Cd", "prefs.db.tmp-Ab12Cd", "x.unreadable-y.json.tmp-Ab12Cd"};
  for (const std::string& name : others) ASSERT_TRUE(Files::WriteAtomic(data.path + "/" + name, "mine"));
  // Another game is writing this one.
  const std::string live = cache.path + "/sounds.cache.tmp-LiVe00";
  ASSERT_TRUE(Files::WriteAtomic(live, "partial"));
  const int writer = ::open(live.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  auto r = RunProgram(args);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string& line : {"Removed a file left unfinished: " + data.path + "/remote-config.json.tmp-Ab12Cd",
                                  "Removed a file left unfinished: " + data.path + "/sounds.cache.tmp-Ab12Cd",
                                  "Removed a file left unfinished: " + cache.path + "/sounds.cache.tmp-Ab12Cd",
                                  "Removed a voice file left unfinished: " + voice + ".tmp-Ab12Cd"})
    EXPECT_TRUE(Has(r, line)) << line << "\n" << r.err;
  for (const std::string& name : Names(data.path)) {
    const std::string target = Files::TempFileTarget(name);
    EXPECT_TRUE(target.empty() || others.count(name)) << name;
  }
  EXPECT_EQ(Names(cache.path), (std::set<std::string>{"sounds.cache", "sounds.cache.tmp-LiVe00"}));
  ::close(writer);
  // A restart still has everything.
  r = RunProgram({"--headless", "--data-dir", data.path, "--cache-dir", cache.path, "--start-scene", "Gameplay",
                  "--seconds", "0.5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Prefs::ReadFlushed(data.path + "/prefs.db", "Coin"), std::optional<Prefs::Value>(4321 + 1200));
  EXPECT_EQ(Names(cache.path), std::set<std::string>{"sounds.cache"});
}

TEST(StartUp, AStoreHeldByAnotherProgramStopsTheStartAndLosesNothing) {
  TempDir dir;
  SavedGame(dir.path, 4321);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path + "/prefs.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto start = std::chrono::steady_clock::now();
  auto r = RunProgram({"--headless", "--data-dir", dir.path, "--seconds", "1"});
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r, "the saved game in " + dir.path + " cannot be used")) << r.err;
  EXPECT_LT(waited, 30) << "the wait for the store is bounded";
  EXPECT_EQ(Prefs::ReadFlushed(dir.path + "/prefs.db", "Coin"), std::optional<Prefs::Value>(4321));
  // Once the other program lets go, the game starts on it.
  r = RunProgram({"--headless", "--data-dir", dir.path, "--start-scene", "Gameplay", "--seconds", "0.1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Prefs::ReadFlushed(dir.path + "/prefs.db", "Coin"), std::optional<Prefs::Value>(4321 + 1200));
}

}  // namespace
