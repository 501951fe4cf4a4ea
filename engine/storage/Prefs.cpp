#include "engine/storage/Prefs.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// Value forms in the "type" column.
constexpr std::string_view kInt = "int";
constexpr std::string_view kString = "string";

// One prepared statement, finalized when it goes.
class Stmt {
 public:
  Stmt() = default;
  Stmt(sqlite3* db, std::string_view sql) {
    rc_ = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &s_, nullptr);
  }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(Stmt&& o) noexcept : s_(o.s_), rc_(o.rc_) { o.s_ = nullptr; }
  Stmt& operator=(Stmt&& o) noexcept {
    std::swap(s_, o.s_);
    std::swap(rc_, o.rc_);
    return *this;
  }
  bool ok() const { return rc_ == SQLITE_OK && s_; }
  int rc() const { return rc_; }
  sqlite3_stmt* get() const { return s_; }
  bool BindText(int i, std::string_view t) {
    return sqlite3_bind_text(s_, i, t.data(), int(t.size()), SQLITE_STATIC) == SQLITE_OK;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return sqlite3_step(s_); }
  void Reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

 private:
  sqlite3_stmt* s_ = nullptr;
  int rc_ = SQLITE_MISUSE;
};

// Runs a statement without parameters to completion; true on success.
bool Exec(sqlite3* db, std::string_view sql) {
  Stmt s(db, sql);
  if (!s.ok()) return false;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE;
}

std::string ColumnText(sqlite3_stmt* s, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return p ? std::string(p, std::size_t(sqlite3_column_bytes(s, col))) : std::string();
}

// The value of a row whose type and value sit in columns typeCol and typeCol + 1.
std::optional<Prefs::Value> DecodeRow(sqlite3_stmt* s, int typeCol) {
  const int valueCol = typeCol + 1;
  const std::string type = ColumnText(s, typeCol);
  const int storage = sqlite3_column_type(s, valueCol);
  if (type == kInt && storage == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(s, valueCol);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return Prefs::Value(int(v));
  }
  if (type == kString && storage == SQLITE_TEXT) return Prefs::Value(ColumnText(s, valueCol));
  return std::nullopt;
}

using Map = std::unordered_map<std::string, Prefs::Value>;

struct State {
  sqlite3* db = nullptr;
  std::string path;
  Stmt put, del;
  Map values;                          // the store as the game sees it
  std::unordered_set<std::string> dirty;  // keys changed since the last flush
  bool clearAll = false;               // DeleteAll since the last flush
  bool failing = false;                // the last flush with changes failed
  bool simulateFailure = false;        // tests: every flush fails

  void CloseDb() {
    put = Stmt();
    del = Stmt();
    sqlite3_close_v2(db);
    db = nullptr;
    path.clear();
  }
  ~State() { CloseDb(); }
};
State& S() {
  static State s;
  return s;
}

enum class OpenResult { Ok, Damaged, Unavailable };

struct Opened {
  OpenResult result = OpenResult::Unavailable;
  sqlite3* db = nullptr;
  Map rows;
  std::string why;
};

// Only what SQLite calls damage counts as such; a locked file, a failing disk or a lack of
// memory may pass, and the file is kept.
OpenResult Classify(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? OpenResult::Damaged : OpenResult::Unavailable;
}

// False for a file that cannot be a SQLite database: not empty, and without the header.
bool LooksLikeDatabase(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return true;  // missing (to be created) or unreadable: SQLite reports it
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
  char head[100];
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return n == 0 || (n == sizeof head && std::memcmp(head, kMagic, sizeof kMagic) == 0);
}

// A damaged file is one SQLite reports as not a database or corrupt, or that fails the check
// or holds another layout. A locked or unreachable file is unavailable, and left as it is.
Opened TryOpen(const std::string& path) {
  Opened o;
  // The connection closes once the statements still alive in the caller's scope are finalized.
  auto fail = [&](OpenResult r, std::string why, bool withSqliteMessage = true) {
    o.why = withSqliteMessage && o.db ? why + ": " + sqlite3_errmsg(o.db) : std::move(why);
    sqlite3_close_v2(o.db);
    o.db = nullptr;
    o.rows.clear();
    o.result = r;
    return std::move(o);
  };
  // Judged before SQLite sees it: opening a file that is no database at all can make SQLite
  // delete journals lying next to it, which then could not be moved aside with it.
  if (!LooksLikeDatabase(path)) return fail(OpenResult::Damaged, "file is not a database", false);
  int rc = sqlite3_open_v2(path.c_str(), &o.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::error_code ec;
    const bool isFile = fs::is_regular_file(path, ec);
    // An existing file that SQLite cannot open at all is as good as damaged.
    const int primary = rc & 0xff;
    const bool damaged = isFile && (primary == SQLITE_CANTOPEN || Classify(rc) == OpenResult::Damaged);
    return fail(damaged ? OpenResult::Damaged : OpenResult::Unavailable, "cannot open");
  }
  sqlite3_busy_timeout(o.db, 2000);

  {
    Stmt check(o.db, "PRAGMA quick_check");
    if (!check.ok())
      return fail(Classify(check.rc()), "cannot check");
    std::vector<std::string> report;
    while ((rc = check.Step()) == SQLITE_ROW) report.push_back(ColumnText(check.get(), 0));
    if (rc != SQLITE_DONE)
      return fail(Classify(rc), "check failed");
    if (report.size() != 1 || report[0] != "ok") {
      return fail(OpenResult::Damaged, "check failed: " + (report.empty() ? "no report" : report[0]), false);
    }
  }

  {
    Stmt cols(o.db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
    if (!cols.ok()) return fail(Classify(cols.rc()), "cannot read the layout");
    std::vector<std::string> names;
    while ((rc = cols.Step()) == SQLITE_ROW) names.push_back(ColumnText(cols.get(), 0));
    if (rc != SQLITE_DONE) return fail(Classify(rc), "cannot read the layout");
    if (names.empty()) {
      Stmt count(o.db, "SELECT count(*) FROM sqlite_schema");
      if (!count.ok() || count.Step() != SQLITE_ROW) return fail(OpenResult::Unavailable, "cannot read the layout");
      if (sqlite3_column_int64(count.get(), 0) != 0)
        return fail(OpenResult::Damaged, "it holds other tables and no prefs table", false);
      if (!Exec(o.db, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL)"))
        return fail(OpenResult::Unavailable, "cannot create the prefs table");
    } else if (names != std::vector<std::string>{"key", "type", "value"}) {
      return fail(OpenResult::Damaged, "its prefs table has other columns", false);
    }
  }

  {
    Stmt all(o.db, "SELECT key, type, value FROM prefs");
    if (!all.ok()) return fail(Classify(all.rc()), "cannot read");
    while ((rc = all.Step()) == SQLITE_ROW) {
      std::string key = ColumnText(all.get(), 0);
      if (auto v = DecodeRow(all.get(), 1))
        o.rows.emplace(std::move(key), std::move(*v));
      else
        Log::Warning("prefs: ignoring entry \"" + Fmt::Clip(key) + "\" of an unknown form in " + path);
    }
    if (rc != SQLITE_DONE)
      return fail(Classify(rc), "cannot read");
  }
  o.result = OpenResult::Ok;
  return o;
}

bool Free(const std::string& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::not_found;
}

// Moves the file, and any journal SQLite keeps beside it, to "<path>.corrupt-<n>" with the
// first free n. Nothing is overwritten.
bool MoveAside(const std::string& path, std::string& dest, std::string& err) {
  static constexpr const char* kSidecars[] = {"-journal", "-wal", "-shm"};
  for (int n = 1; n < 10000; ++n) {
    dest = path + ".corrupt-" + std::to_string(n);
    bool free = Free(dest);
    for (const char* side : kSidecars) free = free && Free(dest + side);
    if (!free) continue;
    std::error_code ec;
    fs::rename(path, dest, ec);
    if (ec) {
      err = ec.message();
      return false;
    }
    for (const char* side : kSidecars) {
      if (Free(path + side)) continue;
      fs::rename(path + side, dest + side, ec);
      if (ec) {
        // A stale journal left next to a fresh database would be replayed into it.
        err = "cannot move " + path + side + ": " + ec.message();
        return false;
      }
    }
    return true;
  }
  err = "no free name";
  return false;
}

bool Commit(State& s) {
  if (!Exec(s.db, "BEGIN IMMEDIATE")) return false;
  if (s.clearAll && !Exec(s.db, "DELETE FROM prefs")) return false;
  for (const std::string& key : s.dirty) {
    auto it = s.values.find(key);
    Stmt& st = it == s.values.end() ? s.del : s.put;
    bool bound = st.BindText(1, key);
    if (it != s.values.end()) {
      if (const int* i = std::get_if<int>(&it->second)) {
        bound = bound && st.BindText(2, kInt) && sqlite3_bind_int64(st.get(), 3, *i) == SQLITE_OK;
      } else {
        bound = bound && st.BindText(2, kString) && st.BindText(3, std::get<std::string>(it->second));
      }
    }
    const bool done = bound && st.Step() == SQLITE_DONE;
    st.Reset();
    if (!done) return false;
  }
  return Exec(s.db, "COMMIT");
}

}  // namespace

bool Prefs::Open(const std::string& dbPath) {
  State& s = S();
  if (s.db) Close();
  if (dbPath.empty()) {
    Log::Error("prefs: no database path given; keeping values in memory only");
    return false;
  }

  Opened o = TryOpen(dbPath);
  if (o.result == OpenResult::Damaged) {
    std::string dest, err;
    if (!MoveAside(dbPath, dest, err)) {
      Log::Error("prefs: database " + dbPath + " is unusable (" + o.why + ") and cannot be moved aside (" + err +
                 "); leaving it untouched and keeping values in memory only");
      return false;
    }
    Log::Error("prefs: database " + dbPath + " is unusable (" + o.why + "); moved it to " + dest +
               " and starting empty");
    o = TryOpen(dbPath);
  }
  if (o.result != OpenResult::Ok) {
    Log::Error("prefs: cannot use database " + dbPath + " (" + o.why + "); keeping values in memory only");
    return false;
  }

  Stmt put(o.db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)");
  Stmt del(o.db, "DELETE FROM prefs WHERE key = ?1");
  if (!put.ok() || !del.ok()) {
    Log::Error("prefs: cannot prepare database " + dbPath + " (" + sqlite3_errmsg(o.db) +
               "); keeping values in memory only");
    put = Stmt();
    del = Stmt();
    sqlite3_close_v2(o.db);
    return false;
  }

  // Changes made in memory before the database was open stay pending on top of it.
  if (s.clearAll) o.rows.clear();
  for (const std::string& key : s.dirty) {
    auto it = s.values.find(key);
    if (it == s.values.end()) o.rows.erase(key);
    else o.rows.insert_or_assign(key, it->second);
  }
  s.values = std::move(o.rows);
  s.db = o.db;
  s.path = dbPath;
  s.put = std::move(put);
  s.del = std::move(del);
  return true;
}

void Prefs::Close() {
  State& s = S();
  s.CloseDb();
  s.values.clear();
  s.dirty.clear();
  s.clearAll = false;
  s.failing = false;
}

int Prefs::GetInt(const std::string& key, int def) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) {
  auto it = S().values.find(key);
  if (it == S().values.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

namespace {
void Set(const std::string& key, Prefs::Value v) {
  State& s = S();
  auto it = s.values.find(key);
  if (it != s.values.end() && it->second == v) return;  // already pending or already flushed
  s.values.insert_or_assign(key, std::move(v));
  s.dirty.insert(key);
}
}  // namespace

void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool Prefs::HasKey(const std::string& key) { return S().values.count(key) != 0; }

void Prefs::DeleteKey(const std::string& key) {
  if (S().values.erase(key)) S().dirty.insert(key);
}

void Prefs::DeleteAll() {
  State& s = S();
  s.values.clear();
  s.dirty.clear();
  s.clearAll = true;
}

bool Prefs::Save() {
  State& s = S();
  if (s.dirty.empty() && !s.clearAll) {
    s.failing = false;
    return true;
  }
  if (!s.db) {
    s.failing = true;
    return false;
  }
  if (s.simulateFailure || !Commit(s)) {
    // Tried again at every save, so only the start of a failing stretch is logged.
    if (!s.failing)
      Log::Error("prefs: cannot save to " + s.path + ": " +
                 (s.simulateFailure ? "database or disk is full" : sqlite3_errmsg(s.db)) +
                 "; the changes are kept and saved as soon as it works again");
    s.failing = true;
    if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK");
    return false;
  }
  s.dirty.clear();
  s.clearAll = false;
  if (s.failing) Log::Info("prefs: saving to " + s.path + " works again");
  s.failing = false;
  return true;
}

bool Prefs::SaveFailing() { return S().failing; }
void Prefs::SimulateFailure(bool on) { S().simulateFailure = on; }

std::optional<Prefs::Value> Prefs::ReadFlushed(const std::string& dbPath, const std::string& key) {
  if (dbPath.empty() || !LooksLikeDatabase(dbPath)) return std::nullopt;
  sqlite3* db = nullptr;
  std::optional<Value> result;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    Stmt q(db, "SELECT type, value FROM prefs WHERE key = ?1");
    if (q.ok() && q.BindText(1, key) && q.Step() == SQLITE_ROW) result = DecodeRow(q.get(), 0);
  }
  sqlite3_close_v2(db);
  return result;
}

std::string Prefs::Path() { return S().path; }
