#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/storage/Files.h"
#include "engine/storage/Prefs.h"
#include "storage_temp_dir.h"

// Every sync of the process passes here (the store's library resolves them to the program's),
// so a test sees on which thread the store syncs a database file: only a copy of the log back
// into it does.
namespace {
std::atomic<ino_t> watchedFile{0};
std::atomic<long> gameThreadSyncs{0}, otherThreadSyncs{0};  // of the watched file
void CountSync(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_ino == watchedFile) ++(::gettid() == ::getpid() ? gameThreadSyncs : otherThreadSyncs);
}
}  // namespace
extern "C" int fsync(int fd) {
  CountSync(fd);
  return int(::syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd) {
  CountSync(fd);
  return int(::syscall(SYS_fdatasync, fd));
}

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    Prefs::Close();
  }
  void TearDown() override { Prefs::Close(); }

  // Closes and opens the same database again, as a new run of the game would.
  void Reopen() {
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(db));
  }

  std::optional<Prefs::Value> Flushed(const std::string& key) { return Prefs::ReadFlushed(db, key); }

  TempDir dir;
  std::string db = dir / "prefs.db";
};

// Runs SQL on a database file of the test's own making.
void MakeDatabase(const std::string& path, const char* sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &err);
  const std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(h);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Sees the write transactions on a database in its files: a commit adds to its log (or, once
// the log was copied back, writes the log anew), so the bytes of the two files change.
class CommitWatch {
 public:
  explicit CommitWatch(std::string path) : path_(std::move(path)) {}
  // Changes whenever a commit reached the files since the last call; -1 without a database file.
  long long Version() const {
    std::string db, log;
    if (!Files::ReadAll(path_, db)) return -1;
    Files::ReadAll(path_ + "-wal", log);  // none: nothing logged since it was last copied back
    return static_cast<long long>(std::hash<std::string>{}(db + '|' + log) >> 1);
  }

 private:
  std::string path_;
};

TEST_F(PrefsTest, OnlyFlushedWritesSurviveCloseAndOpen) {
  ASSERT_TRUE(Prefs::Open(db));
  EXPECT_EQ(Prefs::Path(), db);
  Prefs::SetInt("Coin", 10);
  Prefs::SetString("name", "Rex");
  Prefs::SetInt("gone", 1);
  ASSERT_TRUE(Prefs::Save());

  Prefs::SetInt("Coin", 25);
  Prefs::SetInt("later", 3);
  Prefs::DeleteKey("gone");
  Prefs::DeleteAll();  // also unflushed
  Prefs::SetString("name", "Max");
  Reopen();

  EXPECT_EQ(Prefs::GetInt("Coin"), 10);
  EXPECT_EQ(Prefs::GetString("name"), "Rex");
  EXPECT_TRUE(Prefs::HasKey("gone"));
  EXPECT_FALSE(Prefs::HasKey("later"));
}

TEST_F(PrefsTest, FlushSurvivesAKilledProcess) {
  // The child dies without closing the store, at once or by SIGKILL, right after unflushed
  // writes; the parent must find exactly the flushed state.
  for (bool kill9 : {false, true}) {
    SCOPED_TRACE(kill9 ? "SIGKILL" : "_exit");
    Prefs::Close();
    std::filesystem::remove(db);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!Prefs::Open(db)) ::_exit(3);
      Prefs::SetInt("Coin", 7);
      Prefs::SetString("ANIMAL_JSON", "{\"animals\":[]}");
      Prefs::SetInt("old", 1);
      if (!Prefs::Save()) ::_exit(4);
      Prefs::SetInt("Coin", 99);
      Prefs::SetInt("unflushed", 1);
      Prefs::DeleteKey("old");
      if (kill9) ::kill(::getpid(), SIGKILL);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (kill9) {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    ASSERT_TRUE(Prefs::Open(db));
    EXPECT_EQ(Prefs::GetInt("Coin"), 7);
    EXPECT_EQ(Prefs::GetString("ANIMAL_JSON"), "{\"animals\":[]}");
    EXPECT_EQ(Prefs::GetInt("old"), 1);
    EXPECT_FALSE(Prefs::HasKey("unflushed"));
  }
}

struct DamagedCase {
  const char* name;
  void (*make)(const std::string& path);
};

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::string err;
  ASSERT_TRUE(Files::WriteAtomic(path, bytes, &err)) << err;
}

const DamagedCase kDamaged[] = {
    {"text", [](const std::string& p) { WriteBytes(p, "this is not a database at all, just some text\n"); }},
    {"binary", [](const std::string& p) { WriteBytes(p, std::string(5000, '\xA5')); }},
    {"header then garbage",
     [](const std::string& p) { WriteBytes(p, std::string("SQLite format 3\0", 16) + std::string(4080, '\x7F')); }},
    {"another app's database", [](const std::string& p) { MakeDatabase(p, "CREATE TABLE scores (who TEXT, points INT);"); }},
    {"prefs table of other columns",
     [](const std::string& p) { MakeDatabase(p, "CREATE TABLE prefs (name TEXT PRIMARY KEY, data BLOB);"); }},
    {"damaged page",
     [](const std::string& p) {
       ASSERT_TRUE(Prefs::Open(p));
       for (int i = 0; i < 40; ++i) Prefs::SetString("key" + std::to_string(i), std::string(500, char('a' + i % 26)));
       ASSERT_TRUE(Prefs::Save());
       Prefs::Close();
       std::string bytes;
       ASSERT_TRUE(Files::ReadAll(p, bytes));
       ASSERT_GT(bytes.size(), 8192u);
       for (std::size_t i = 4096; i < 8192; ++i) bytes[i] = '\xEE';  // the prefs table's root page
       WriteBytes(p, bytes);
     }},
};

TEST_F(PrefsTest, DamagedDatabaseIsMovedAsideAndStoreStartsEmpty) {
  for (const DamagedCase& c : kDamaged) {
    SCOPED_TRACE(c.name);
    TempDir d;
    const std::string path = d / "prefs.db";
    c.make(path);
    if (::testing::Test::HasFatalFailure()) return;
    std::string original;
    ASSERT_TRUE(Files::ReadAll(path, original));

    LogCapture log;
    EXPECT_TRUE(Prefs::Open(path));
    bool errorNamesPath = false;
    for (const LogLine& l : log.lines())
      errorNamesPath |= l.level == LogLevel::Error && l.text.find(path) != std::string::npos;
    EXPECT_TRUE(errorNamesPath) << ::testing::PrintToString(log.Texts());
    EXPECT_FALSE(Prefs::HasKey("key0"));

    std::string moved;
    ASSERT_TRUE(Files::ReadAll(path + ".corrupt-1", moved));
    EXPECT_EQ(moved, original);

    // The fresh database works.
    Prefs::SetInt("Coin", 5);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    LogCapture quiet;
    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_EQ(Prefs::GetInt("Coin"), 5);
    EXPECT_FALSE(quiet.Contains(path));
    Prefs::Close();
  }
}

TEST_F(PrefsTest, MovingAsideOverwritesNothingAndTakesTheStaleJournalAlong) {
  WriteBytes(db + ".corrupt-1", "an earlier damaged file");
  WriteBytes(db, "garbage");
  // Leftover journals must not be picked up by the fresh database.
  WriteBytes(db + "-journal", std::string(2048, '\x42'));
  WriteBytes(db + "-wal", std::string(2048, '\x43'));

  ASSERT_TRUE(Prefs::Open(db));
  std::string text;
  ASSERT_TRUE(Files::ReadAll(db + ".corrupt-1", text));
  EXPECT_EQ(text, "an earlier damaged file");
  ASSERT_TRUE(Files::ReadAll(db + ".corrupt-2", text));
  EXPECT_EQ(text, "garbage");
  for (const char* side : {"-journal", "-wal"}) {
    SCOPED_TRACE(side);
    // The fresh database may have a log of its own, never the stale one.
    std::string beside;
    if (Files::ReadAll(db + side, beside)) {
      EXPECT_EQ(beside.find(std::string(64, side[1] == 'j' ? '\x42' : '\x43')), std::string::npos);
    }
    ASSERT_TRUE(Files::ReadAll(db + ".corrupt-2" + side, text));
    EXPECT_EQ(text.size(), 2048u);
  }

  Prefs::SetString("k", "v");
  ASSERT_TRUE(Prefs::Save());
  Reopen();
  EXPECT_EQ(Prefs::GetString("k"), "v");
}

TEST_F(PrefsTest, MissingOrEmptyFileIsAFreshDatabase) {
  for (bool emptyFile : {false, true}) {
    SCOPED_TRACE(emptyFile ? "empty file" : "no file");
    TempDir d;
    const std::string path = d / "prefs.db";
    if (emptyFile) WriteBytes(path, "");
    LogCapture log;
    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.Texts());
    Prefs::SetInt("a", 1);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(Prefs::ReadFlushed(path, "a"), std::optional<Prefs::Value>(1));
    EXPECT_FALSE(Files::Exists(path + ".corrupt-1"));
    Prefs::Close();
  }
}

TEST_F(PrefsTest, LockedDatabaseIsLeftAloneNotMovedAside) {
  ASSERT_TRUE(Prefs::Open(db));
  Prefs::SetInt("Coin", 9);
  ASSERT_TRUE(Prefs::Save());
  Prefs::Close();

  // Another process holding the database (a previous run still quitting, say).
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  EXPECT_FALSE(Prefs::Open(db));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(log.Contains(db));
  EXPECT_FALSE(Files::Exists(db + ".corrupt-1"));
  EXPECT_EQ(Flushed("Coin"), std::optional<Prefs::Value>(9));
}

TEST_F(PrefsTest, FailingSavesKeepTheChangesLogOnceAndResumeByThemselves) {
  ASSERT_TRUE(Prefs::Open(db));
  Prefs::SetInt("Coin", 1);
  ASSERT_TRUE(Prefs::Save());
  EXPECT_FALSE(Prefs::SaveFailing());
  LogCapture log;
  Prefs::SimulateFailure(true);
  Prefs::SetInt("Coin", 2);
  Prefs::SetString("ANIMAL_JSON", "{}");
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Prefs::Save());
  EXPECT_TRUE(Prefs::SaveFailing());
  EXPECT_EQ(log.Count("prefs: cannot save to " + db), 1) << "one line for the whole stretch";
  EXPECT_EQ(Flushed("Coin"), std::optional<Prefs::Value>(1)) << "what was flushed before stays";
  EXPECT_EQ(Prefs::GetInt("Coin"), 2);
  Prefs::SimulateFailure(false);
  EXPECT_TRUE(Prefs::Save());
  EXPECT_FALSE(Prefs::SaveFailing());
  EXPECT_TRUE(log.Contains("prefs: saving to " + db + " works again"));
  EXPECT_EQ(Flushed("Coin"), std::optional<Prefs::Value>(2));
  EXPECT_EQ(Flushed("ANIMAL_JSON"), std::optional<Prefs::Value>(std::string("{}")));
  Prefs::Close();
}

TEST_F(PrefsTest, OpenFailsWhenNoDatabaseCanBeMadeAndStoreStaysInMemory) {
  const std::string bad = dir / "no/such/folder/prefs.db";
  LogCapture log;
  EXPECT_FALSE(Prefs::Open(bad));
  EXPECT_TRUE(log.Contains(bad));
  EXPECT_EQ(Prefs::Path(), "");
  Prefs::SetInt("Coin", 3);
  EXPECT_EQ(Prefs::GetInt("Coin"), 3);
  EXPECT_FALSE(Prefs::Save());
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST_F(PrefsTest, WritesBeforeOpenStayPendingOnTopOfTheDatabase) {
  ASSERT_TRUE(Prefs::Open(db));
  Prefs::SetInt("a", 1);
  Prefs::SetInt("b", 2);
  ASSERT_TRUE(Prefs::Save());
  Prefs::Close();

  Prefs::SetInt("a", 10);
  Prefs::DeleteKey("b");  // not known in memory yet: nothing to delete
  Prefs::SetString("c", "x");
  EXPECT_EQ(Prefs::GetInt("a"), 10);
  EXPECT_FALSE(Prefs::Save());

  ASSERT_TRUE(Prefs::Open(db));
  EXPECT_EQ(Prefs::GetInt("a"), 10);
  EXPECT_EQ(Prefs::GetInt("b"), 2);
  EXPECT_EQ(Prefs::GetString("c"), "x");
  EXPECT_EQ(Flushed("a"), std::optional<Prefs::Value>(1));
  ASSERT_TRUE(Prefs::Save());
  EXPECT_EQ(Flushed("a"), std::optional<Prefs::Value>(10));
}

TEST_F(PrefsTest, ReadingTheOtherTypeGivesTheDefault) {
  ASSERT_TRUE(Prefs::Open(db));
  Prefs::SetInt("n", 5);
  Prefs::SetString("s", "12");
  for (bool flushed : {false, true}) {
    SCOPED_TRACE(flushed ? "after reopen" : "in memory");
    if (flushed) {
      ASSERT_TRUE(Prefs::Save());
      Reopen();
    }
    EXPECT_EQ(Prefs::GetString("n", "def"), "def");
    EXPECT_EQ(Prefs::GetInt("s", -1), 12);  // a text that is one whole number is that number
    EXPECT_EQ(Prefs::GetInt("n", -1), 5);
    EXPECT_EQ(Prefs::GetString("s", "def"), "12");
    EXPECT_EQ(Prefs::GetInt("missing", 42), 42);
    EXPECT_EQ(Prefs::GetString("missing", "d"), "d");
    EXPECT_TRUE(Prefs::HasKey("n"));
  }
  // A key changes type when written with the other one.
  Prefs::SetString("n", "now text");
  ASSERT_TRUE(Prefs::Save());
  Reopen();
  EXPECT_EQ(Prefs::GetString("n"), "now text");
  EXPECT_EQ(Prefs::GetInt("n", -1), -1);
}

TEST_F(PrefsTest, DeletesAreFlushedBySave) {
  ASSERT_TRUE(Prefs::Open(db));
  Prefs::SetInt("a", 1);
  Prefs::SetInt("b", 2);
  Prefs::SetString("c", "3");
  ASSERT_TRUE(Prefs::Save());

  Prefs::DeleteKey("a");
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_EQ(Prefs::GetInt("a", -1), -1);
  EXPECT_TRUE(Flushed("a").has_value());
  ASSERT_TRUE(Prefs::Save());
  EXPECT_FALSE(Flushed("a").has_value());
  Reopen();
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_EQ(Prefs::GetInt("b"), 2);

  // DeleteAll then a write: only the write is left.
  Prefs::DeleteAll();
  Prefs::SetInt("d", 4);
  EXPECT_FALSE(Prefs::HasKey("b"));
  EXPECT_EQ(Flushed("b"), std::optional<Prefs::Value>(2));
  ASSERT_TRUE(Prefs::Save());
  Reopen();
  EXPECT_FALSE(Prefs::HasKey("b"));
  EXPECT_FALSE(Prefs::HasKey("c"));
  EXPECT_EQ(Prefs::GetInt("d"), 4);
}

TEST_F(PrefsTest, ReadFlushedSeesOnlyTheDatabaseFile) {
  EXPECT_FALSE(Prefs::ReadFlushed(db, "a").has_value());
  EXPECT_FALSE(std::filesystem::exists(db)) << "a read must not create the file";

  ASSERT_TRUE(Prefs::Open(db));
  Prefs::SetInt("a", 1);
  Prefs::SetString("s", "one");
  EXPECT_FALSE(Flushed("a").has_value());
  ASSERT_TRUE(Prefs::Save());
  Prefs::SetInt("a", 2);
  Prefs::SetInt("fresh", 3);

  EXPECT_EQ(Flushed("a"), std::optional<Prefs::Value>(1));
  EXPECT_EQ(Flushed("s"), std::optional<Prefs::Value>(std::string("one")));
  EXPECT_FALSE(Flushed("fresh").has_value());
  EXPECT_EQ(Prefs::GetInt("a"), 2) << "the open store is untouched";
  ASSERT_TRUE(Prefs::Save());
  EXPECT_EQ(Flushed("a"), std::optional<Prefs::Value>(2));
  EXPECT_EQ(Flushed("fresh"), std::optional<Prefs::Value>(3));

  const std::string garbage = dir / "garbage.db";
  WriteBytes(garbage, "not a database");
  EXPECT_FALSE(Prefs::ReadFlushed(garbage, "a").has_value());
}

TEST_F(PrefsTest, KeysAndValuesAreDataNotSql) {
  const std::string nul("a\0b", 3);
  const struct {
    std::string key;
    Prefs::Value value;
  } cases[] = {
      {"plain", 1},
      {"it's", std::string("quote's \"double\"")},
      {"x'); DROP TABLE prefs; --", 2},
      {"?1", std::string("?2")},
      {"", std::string("empty key")},
      {nul, std::string("nul in key")},
      {"nul value", nul},
      {"unicode \xC3\xA9\xE2\x82\xAC", std::string("\xF0\x9F\x90\xB6")},
      {"max", INT_MAX},
      {"min", INT_MIN},
      {"empty", std::string()},
      {"long", std::string(100000, 'z')},
  };
  ASSERT_TRUE(Prefs::Open(db));
  for (const auto& c : cases) {
    if (const int* i = std::get_if<int>(&c.value)) Prefs::SetInt(c.key, *i);
    else Prefs::SetString(c.key, std::get<std::string>(c.value));
  }
  ASSERT_TRUE(Prefs::Save());
  Reopen();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(Prefs::HasKey(c.key));
    if (const int* i = std::get_if<int>(&c.value)) EXPECT_EQ(Prefs::GetInt(c.key), *i);
    else EXPECT_EQ(Prefs::GetString(c.key), std::get<std::string>(c.value));
    EXPECT_EQ(Flushed(c.key), std::optional<Prefs::Value>(c.value));
  }
  EXPECT_FALSE(Prefs::HasKey("a"));
}

TEST_F(PrefsTest, SaveWithoutChangesWritesNothing) {
  ASSERT_TRUE(Prefs::Open(db));
  Prefs::SetInt("a", 1);
  Prefs::SetString("s", "x");
  ASSERT_TRUE(Prefs::Save());
  CommitWatch watch(db);
  const long long before = watch.Version();
  ASSERT_NE(before, -1);

  EXPECT_TRUE(Prefs::Save());
  Prefs::SetInt("a", 1);  // same values again
  Prefs::SetString("s", "x");
  Prefs::DeleteKey("never there");
  EXPECT_TRUE(Prefs::Save());
  EXPECT_EQ(watch.Version(), before);

  Prefs::SetInt("a", 2);
  EXPECT_TRUE(Prefs::Save());
  EXPECT_NE(watch.Version(), before);
}

TEST_F(PrefsTest, EntriesOfUnknownFormAreSkippedWithAWarning) {
  MakeDatabase(db,
               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);"
               "INSERT INTO prefs VALUES ('good', 'int', 4), ('odd', 'float', 1.5), ('mixed', 'int', 'text'),"
               " ('wide', 'int', 8589934592), ('torn', 'parts', 20000);"
               "CREATE TABLE prefs_parts (key TEXT NOT NULL, n INTEGER NOT NULL, part BLOB NOT NULL, PRIMARY KEY (key, n));"
               "INSERT INTO prefs_parts VALUES ('torn', 0, zeroblob(4000)), ('torn', 2, zeroblob(4000));");
  LogCapture log;
  ASSERT_TRUE(Prefs::Open(db));
  EXPECT_EQ(Prefs::GetInt("good"), 4);
  for (const char* key : {"odd", "mixed", "wide", "torn"}) {
    EXPECT_FALSE(Prefs::HasKey(key)) << key;
    EXPECT_TRUE(log.Contains(std::string("\"") + key + "\"")) << key;
  }
  EXPECT_FALSE(Files::Exists(db + ".corrupt-1")) << "a readable database is kept";
}

// What can be read of an entry the store cannot take is kept beside it, before the first write
// of its key replaces it in the database.
TEST_F(PrefsTest, AnEntryThatCannotBeReadIsKeptBesideTheStore) {
  // A document of 20,000 bytes in five pieces of 4,000, the middle one gone.
  std::string doc = "{\"animals\":[";
  while (doc.size() < 20000 - 2) doc += 'a';
  doc += "]}";
  std::string sql =
      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);"
      "CREATE TABLE prefs_parts (key TEXT NOT NULL, n INTEGER NOT NULL, part BLOB NOT NULL, PRIMARY KEY (key, n));"
      "INSERT INTO prefs VALUES ('ANIMAL_JSON', 'parts', 20000), ('odd', 'float', 1.5), ('mixed', 'int', 'text'),"
      " ('wide', 'int', 8589934592), ('../up/x', 'blob', x'00ff'), ('Coin', 'int', '5000'), ('Egg1_cost', 'int', '-7');";
  for (int i : {0, 1, 3, 4})
    sql += "INSERT INTO prefs_parts VALUES ('ANIMAL_JSON', " + std::to_string(i + 1) + ", '" + doc.substr(size_t(i) * 4000, 4000) + "');";
  MakeDatabase(db, sql.c_str());
  const std::string readable = doc.substr(0, 8000) + doc.substr(12000);
  struct Kept {
    const char* key;
    const char* file;
    std::string bytes;
  } kept[] = {
      {"ANIMAL_JSON", "ANIMAL_JSON.unreadable-1.json", readable},
      {"odd", "odd.unreadable-1.txt", "1.5"},
      {"mixed", "mixed.unreadable-1.txt", "text"},
      {"wide", "wide.unreadable-1.txt", "8589934592"},
      {"../up/x", "_._up_x.unreadable-1.txt", std::string("\0\xff", 2)},
  };
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start ? "a second start that saved nothing" : "the first start");
    LogCapture log;
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(db));
    for (const Kept& k : kept) {
      SCOPED_TRACE(k.key);
      EXPECT_FALSE(Prefs::HasKey(k.key));
      std::string bytes;
      ASSERT_TRUE(Files::ReadAll(dir / k.file, bytes));
      EXPECT_EQ(bytes, k.bytes);
      EXPECT_TRUE(log.Contains(std::string("prefs: ignoring entry \"") + k.key + "\" of an unknown form in " + db +
                               "; " + (k.key == std::string("ANIMAL_JSON") ? "16000 of its 20000 bytes are there and " : "") +
                               "it is kept in " + dir / k.file));
    }
    // Kept once, however often the game starts on it.
    EXPECT_FALSE(Files::Exists(dir / "ANIMAL_JSON.unreadable-2.json"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../up"));
    // An int written as a text is read as that int.
    EXPECT_EQ(Prefs::GetInt("Coin"), 5000);
    EXPECT_EQ(Prefs::GetInt("Egg1_cost"), -7);
  }
  Prefs::SetString("ANIMAL_JSON", std::string(17000, 'n'));
  ASSERT_TRUE(Prefs::Save());
  Reopen();
  EXPECT_EQ(Prefs::GetString("ANIMAL_JSON"), std::string(17000, 'n'));
  std::string bytes;
  ASSERT_TRUE(Files::ReadAll(dir / "ANIMAL_JSON.unreadable-1.json", bytes));
  EXPECT_EQ(bytes, readable);
}

// A value of the other type than the one asked for is never silently lost: a text that is one
// whole int is that int, anything else is kept beside the store (once) before it can be replaced.
TEST_F(PrefsTest, AStoredValueOfTheOtherTypeIsKeptBeforeItIsReplaced) {
  MakeDatabase(db,
               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);"
               "INSERT INTO prefs VALUES ('Coin', 'string', '5000'), ('neg', 'string', '-12'), ('spaced', 'string', ' 5'),"
               " ('word', 'string', 'lots'), ('huge', 'string', '99999999999'), ('num', 'int', 7),"
               " ('written', 'string', 'a text'), ('unread', 'int', 9);");
  struct Case {
    const char* key;
    bool asInt;
    int readsAs;           // when read as an int
    const char* keptText;  // nullptr: nothing kept
  } cases[] = {
      {"Coin", true, 5000, nullptr}, {"neg", true, -12, nullptr},   {"spaced", true, -1, " 5"},
      {"word", true, -1, "lots"},    {"huge", true, -1, "99999999999"}, {"num", false, 0, "7"},
  };
  ASSERT_TRUE(Prefs::Open(db));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string file = dir / (std::string(c.key) + ".unreadable-1.txt");
    LogCapture log;
    for (int again = 0; again < 2; ++again) {
      if (c.asInt)
        EXPECT_EQ(Prefs::GetInt(c.key, -1), c.readsAs);
      else
        EXPECT_EQ(Prefs::GetString(c.key, "def"), "def");
    }
    std::string bytes;
    EXPECT_EQ(Files::ReadAll(file, bytes), c.keptText != nullptr);
    if (!c.keptText) continue;
    EXPECT_EQ(bytes, c.keptText);
    EXPECT_EQ(log.Count(file), 1) << "warned once";
    EXPECT_TRUE(log.Contains(std::string("prefs: entry \"") + c.key + "\" in " + db + " holds " +
                             (c.asInt ? "a text, not a number" : "a number, not a text") + "; it is kept in " + file));
    EXPECT_EQ(log.lines().at(0).level, LogLevel::Warning);
  }
  // Written over without being read first: kept all the same.
  LogCapture log;
  Prefs::SetInt("written", 100);
  Prefs::SetString("unread", "now a text");
  EXPECT_TRUE(log.Contains("prefs: entry \"written\" in " + db + " holds a text, not a number; it is kept in " +
                           dir / "written.unreadable-1.txt" + " and a number replaces it"));
  EXPECT_TRUE(log.Contains("prefs: entry \"unread\" in " + db + " holds a number, not a text; it is kept in " +
                           dir / "unread.unreadable-1.txt" + " and a text replaces it"));
  // A number read from a text is replaced by the number it is, with nothing to keep.
  Prefs::SetInt("Coin", Prefs::GetInt("Coin") + 100);
  ASSERT_TRUE(Prefs::Save());
  Reopen();
  EXPECT_EQ(Prefs::GetInt("Coin"), 5100);
  EXPECT_EQ(Prefs::GetInt("written"), 100);
  EXPECT_EQ(Prefs::GetString("unread"), "now a text");
  EXPECT_FALSE(Files::Exists(dir / "Coin.unreadable-1.txt"));
  std::string bytes;
  ASSERT_TRUE(Files::ReadAll(dir / "written.unreadable-1.txt", bytes));
  EXPECT_EQ(bytes, "a text");
  // Values the game wrote itself in this run change type freely, as before.
  LogCapture quiet;
  Prefs::SetInt("fresh", 1);
  Prefs::SetString("fresh", "x");
  EXPECT_EQ(Prefs::GetInt("fresh", -1), -1);
  EXPECT_TRUE(quiet.lines().empty());
}

// A long text as the animal document grows: records appended at its end, one changed inside.
std::string LongText(int records, int changed = -1) {
  std::string t = "{\"coins\":[";
  for (int i = 0; i < records; ++i)
    t += std::string(i ? "," : "") + "{\"coinId\":" + std::to_string(i * 7919) + ",\"collected\":" + (i == changed ? "true" : "false") + "}";
  return t + "]}";
}

TEST_F(PrefsTest, LongStringsSurviveEveryKindOfEdit) {
  struct Edit {
    const char* what;
    std::string text;
  };
  const Edit edits[] = {
      {"first long save", LongText(600)},
      {"one record appended", LongText(601)},
      {"many appended", LongText(900)},
      {"a record inside changes its length", LongText(900, 17)},
      {"the same again", LongText(900, 17)},
      {"cut to fewer pieces", LongText(400)},
      {"short again", "{}"},
      {"long again", LongText(700, 3)},
      {"an empty string", ""},
      {"exactly the inline limit", std::string(16000, 'a')},
      {"one byte past it", std::string(16001, 'b')},
      {"a whole number of pieces", std::string(40000, 'c')},
  };
  ASSERT_TRUE(Prefs::Open(db));
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    Prefs::SetString("doc", e.text);
    Prefs::SetInt("n", int(e.text.size()));
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(Flushed("doc"), std::optional<Prefs::Value>(e.text));
    Reopen();
    EXPECT_EQ(Prefs::GetString("doc"), e.text);
    EXPECT_EQ(Prefs::GetInt("n"), int(e.text.size()));
  }
  Prefs::DeleteKey("doc");
  ASSERT_TRUE(Prefs::Save());
  Reopen();
  EXPECT_FALSE(Prefs::HasKey("doc"));
  Prefs::SetString("doc", LongText(500));
  ASSERT_TRUE(Prefs::Save());
  Prefs::DeleteAll();
  Prefs::SetString("other", LongText(450));
  ASSERT_TRUE(Prefs::Save());
  Reopen();
  EXPECT_FALSE(Prefs::HasKey("doc"));
  EXPECT_EQ(Prefs::GetString("other"), LongText(450));
}

// Edits in place give what SetString of the edited text gives, in memory and once flushed.
TEST_F(PrefsTest, EditsInPlaceAreTheEditedString) {
  struct Edit {
    const char* what;
    std::size_t at, count;
    std::string text;
  };
  std::string model = "short";
  const Edit edits[] = {
      {"grows past the inline limit", 5, 0, LongText(500)},
      {"a byte changed at the start", 0, 1, "S"},
      {"a record appended before the end", 5 + LongText(500).size() - 2, 0, ",{\"coinId\":1}"},
      {"a longer run inside", 9000, 3, std::string(5000, 'x')},
      {"across many pieces", 100, 12000, "y"},
      {"at the very end", std::size_t(-1), 0, "]}"},
      {"a big cut", 10, 6000, ""},
      {"nothing", 3, 0, ""},
      {"short again", 0, std::size_t(-1), "tiny"},
      {"long again in one go", 4, 0, std::string(30000, 'z')},
  };
  ASSERT_TRUE(Prefs::Open(db));
  Prefs::SetString("doc", model);
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    const std::size_t at = e.at == std::size_t(-1) ? model.size() : e.at;
    const std::size_t count = e.count == std::size_t(-1) ? model.size() - at : e.count;
    ASSERT_TRUE(Prefs::EditString("doc", at, count, e.text));
    model.replace(at, count, e.text);
    EXPECT_EQ(Prefs::StringSize("doc"), std::optional<std::size_t>(model.size()));
    EXPECT_EQ(Prefs::GetString("doc"), model);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(Flushed("doc"), std::optional<Prefs::Value>(model));
    Reopen();
    EXPECT_EQ(Prefs::GetString("doc"), model);
  }
  // Refused, with nothing changed: past the end, and a key that holds no string.
  Prefs::SetInt("n", 1);
  EXPECT_FALSE(Prefs::EditString("doc", model.size() + 1, 0, "x"));
  EXPECT_FALSE(Prefs::EditString("doc", 0, model.size() + 1, "x"));
  EXPECT_FALSE(Prefs::EditString("n", 0, 0, "x"));
  EXPECT_FALSE(Prefs::EditString("none", 0, 0, "x"));
  EXPECT_EQ(Prefs::GetString("doc"), model);
  EXPECT_EQ(Prefs::StringSize("n"), std::nullopt);

  // A flush that fails keeps the edit for the next one.
  Prefs::SimulateFailure(true);
  ASSERT_TRUE(Prefs::EditString("doc", 7, 2, "edited"));
  model.replace(7, 2, "edited");
  EXPECT_FALSE(Prefs::Save());
  Prefs::SimulateFailure(false);
  ASSERT_TRUE(Prefs::Save());
  Reopen();
  EXPECT_EQ(Prefs::GetString("doc"), model);
}

TEST_F(PrefsTest, ALongStringThatChangesLittleWritesLittle) {
  ASSERT_TRUE(Prefs::Open(db));
  Prefs::SetString("doc", LongText(4000));  // about 160 KB
  ASSERT_TRUE(Prefs::Save());
  const auto logSize = [&] { return std::filesystem::exists(db + "-wal") ? std::filesystem::file_size(db + "-wal") : 0; };
  ASSERT_GT(logSize(), 100000u);
  // Grown at its end, one record changed at its start, in the middle, then at its end; pieces
  // split and merge along the way.
  const std::string texts[] = {LongText(4001), LongText(4001, 0),    LongText(4001), LongText(4001, 2000),
                               LongText(4001), LongText(4001, 4000), LongText(4100, 4000)};
  for (const std::string& text : texts) {
    SCOPED_TRACE(&text - texts);
    const auto before = logSize();
    Prefs::SetString("doc", text);
    EXPECT_EQ(Prefs::GetString("doc"), text);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_LT(logSize() - before, 6 * (16384u + 24u)) << "a few pages, not the whole text again";
    EXPECT_EQ(Flushed("doc"), std::optional<Prefs::Value>(text));
  }
  Reopen();
  EXPECT_EQ(Prefs::GetString("doc"), texts[std::size(texts) - 1]);
}

// Saves following each other as fast as they can, far more than the log holds: no flush copies
// the log back into the database on the game's thread (a copy's syncs took a frame's time), the
// copies are made beside it, and the log stays bounded all the same.
TEST_F(PrefsTest, FlushesLeaveTheLogsCopiesToAThreadOfTheirOwnAndTheLogStaysBounded) {
  ASSERT_TRUE(Prefs::Open(db));
  struct stat st {};
  ASSERT_EQ(::stat(db.c_str(), &st), 0);
  watchedFile = st.st_ino;
  const long gameBefore = gameThreadSyncs, otherBefore = otherThreadSyncs;
  std::uintmax_t largestLog = 0;
  constexpr int kSaves = 6000;  // about 70 MB of log, a piece of the text and the counter each
  for (int i = 0; i < kSaves; ++i) {
    Prefs::SetInt("Coin", i);
    Prefs::SetString("ANIMAL_JSON", LongText(2000, i % 2000));
    ASSERT_TRUE(Prefs::Save());
    std::error_code ec;
    largestLog = std::max(largestLog, std::filesystem::file_size(db + "-wal", ec));
  }
  EXPECT_EQ(gameThreadSyncs - gameBefore, 0) << "a flush copied the log back on the game's thread";
  EXPECT_GT(otherThreadSyncs - otherBefore, 0) << "the log was never copied back";
  watchedFile = 0;
  EXPECT_LE(largestLog, std::uintmax_t(20) << 20) << "the log grew without bound";
  Reopen();
  EXPECT_EQ(Prefs::GetInt("Coin"), kSaves - 1);
  EXPECT_EQ(Prefs::GetString("ANIMAL_JSON"), LongText(2000, (kSaves - 1) % 2000));
}

// A process killed while it saves, again and again, on a copy of a store in use: whatever a
// save reported as done is there afterwards, whole, and the database needs no repair.
TEST_F(PrefsTest, AKilledProcessLosesNothingThatWasFlushed) {
  ASSERT_TRUE(Prefs::Open(db));
  Prefs::SetInt("Coin", 0);
  Prefs::SetString("ANIMAL_JSON", LongText(500));
  ASSERT_TRUE(Prefs::Save());
  Prefs::Close();
  for (int killAfter : {1, 7, 40, 3000}) {  // the last after the log was copied back many times
    SCOPED_TRACE(killAfter);
    TempDir copyDir;
    const std::string copy = copyDir / "prefs.db";
    for (const char* side : {"", "-wal"})
      if (std::filesystem::exists(db + side)) std::filesystem::copy_file(db + side, copy + side);
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(acks[0]);
      Log::SetStderr(false);
      if (!Prefs::Open(copy)) ::_exit(3);
      for (int i = 1;; ++i) {
        Prefs::SetInt("Coin", i);
        Prefs::SetString("ANIMAL_JSON", LongText(500 + i, i % 50));
        if (!Prefs::Save()) ::_exit(4);
        Prefs::SetInt("Coin", -1);  // never flushed
        if (::write(acks[1], &i, sizeof i) != ssize_t(sizeof i)) ::_exit(5);
      }
    }
    ::close(acks[1]);
    int done = 0, i = 0;
    while (done < killAfter && ::read(acks[0], &i, sizeof i) == ssize_t(sizeof i)) done = i;
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    ::close(acks[0]);
    ASSERT_EQ(done, killAfter);

    LogCapture log;
    ASSERT_TRUE(Prefs::Open(copy));
    EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.Texts());
    const int coin = Prefs::GetInt("Coin");
    EXPECT_GE(coin, done);  // a save may have finished after its last report
    EXPECT_EQ(Prefs::GetString("ANIMAL_JSON"), LongText(500 + coin, coin % 50)) << "from the same save";
    EXPECT_FALSE(Files::Exists(copy + ".corrupt-1"));
    Prefs::Close();
  }
}

// The store belongs to the main thread: a debug build stops at a use from any other.
TEST(PrefsThreadTest, AUseOffTheMainThreadStopsADebugBuild) {
  EXPECT_TRUE(MainThread::IsCurrent());
  bool current = true;
  std::thread([&current] { current = MainThread::IsCurrent(); }).join();
  EXPECT_FALSE(current);
#ifdef NDEBUG
  GTEST_SKIP() << "the check is made in debug builds";
#else
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_DEATH(std::thread([] { Prefs::GetInt("Coin"); }).join(),
               "The preferences store belongs to the main thread and was used on another one");
#endif
}

}  // namespace
