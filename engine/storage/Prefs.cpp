#include "engine/storage/Prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// Value forms in the "type" column. A long string is kept in pieces in the table prefs_parts
// (key, n, part: the pieces in the order of n, each at most kPartBytes), its prefs row holding
// its length. A save rewrites only the pieces that hold changed bytes: a document that grows at
// its end, or changes one record, costs a piece or two, however long it is.
constexpr std::string_view kInt = "int";
constexpr std::string_view kString = "string";
constexpr std::string_view kParts = "parts";
constexpr std::size_t kPartBytes = 4000;      // fits a page of any size SQLite uses
constexpr std::size_t kInlineBytes = 16000;   // longer strings go in pieces
constexpr sqlite3_int64 kPieceGap = 1 << 20;   // between the numbers of neighbouring pieces

struct Piece {
  sqlite3_int64 n;
  std::size_t size;
};
// A long string as it is flushed: its text and its pieces.
struct Parts {
  std::string text;
  std::vector<Piece> pieces;
};

// New stores get larger pages (fewer writes for a long value); the write-ahead log is copied
// back into the database once it holds about kLogBytes, and cut back to that size afterwards.
constexpr int kNewPageSize = 16384;
constexpr long long kLogBytes = 4 << 20;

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

// A long string from its pieces; nullopt when pieces are missing or the length does not match.
std::optional<Parts> ReadParts(sqlite3* db, const std::string& key, sqlite3_int64 length) {
  if (length <= 0) return std::nullopt;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT n, part FROM prefs_parts WHERE key = ?1 ORDER BY n", -1, &q, nullptr) != SQLITE_OK) {
    sqlite3_finalize(q);
    return std::nullopt;
  }
  sqlite3_bind_text(q, 1, key.data(), int(key.size()), SQLITE_STATIC);
  Parts parts;
  parts.text.reserve(std::size_t(std::min<sqlite3_int64>(length, 1 << 30)));
  bool ok = true;
  int rc;
  while (ok && (rc = sqlite3_step(q)) == SQLITE_ROW) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(q, 1));
    const std::size_t n = std::size_t(sqlite3_column_bytes(q, 1));
    ok = n > 0 && n <= kPartBytes && parts.text.size() + n <= std::size_t(length);
    if (ok) {
      parts.text.append(p, n);
      parts.pieces.push_back({sqlite3_column_int64(q, 0), n});
    }
  }
  ok = ok && rc == SQLITE_DONE && parts.text.size() == std::size_t(length);
  sqlite3_finalize(q);
  if (!ok) return std::nullopt;
  return parts;
}

// The value of a row whose type and value sit in columns typeCol and typeCol + 1, with the key
// in column 0.
std::optional<Prefs::Value> DecodeRow(sqlite3* db, sqlite3_stmt* s, int typeCol) {
  const int valueCol = typeCol + 1;
  const std::string type = ColumnText(s, typeCol);
  const int storage = sqlite3_column_type(s, valueCol);
  if (type == kParts && storage == SQLITE_INTEGER) {
    auto parts = ReadParts(db, ColumnText(s, 0), sqlite3_column_int64(s, valueCol));
    if (!parts) return std::nullopt;
    return Prefs::Value(std::move(parts->text));
  }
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
  Stmt put, del, putPart, setPart, delPart, delParts;
  Map values;                          // the store as the game sees it
  // Every key kept in pieces as flushed, to tell which pieces a save must rewrite, and the
  // pieces of the commit under way.
  std::unordered_map<std::string, Parts> flushedParts;
  std::unordered_map<std::string, std::vector<Piece>> writtenPieces;
  std::unordered_set<std::string> dirty;  // keys changed since the last flush
  bool clearAll = false;               // DeleteAll since the last flush
  bool failing = false;                // the last flush with changes failed
  bool simulateFailure = false;        // tests: every flush fails

  void CloseDb() {
    put = Stmt();
    del = Stmt();
    putPart = Stmt();
    setPart = Stmt();
    delPart = Stmt();
    delParts = Stmt();
    sqlite3_close_v2(db);
    db = nullptr;
    path.clear();
    flushedParts.clear();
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
  std::unordered_map<std::string, Parts> parts;  // the rows kept in pieces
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
    o.parts.clear();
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
    Stmt pages(o.db, "PRAGMA page_count");
    if (!pages.ok() || pages.Step() != SQLITE_ROW) return fail(Classify(pages.rc()), "cannot read");
    if (sqlite3_column_int64(pages.get(), 0) == 0) Exec(o.db, "PRAGMA page_size = " + std::to_string(kNewPageSize));
  }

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
    Stmt partCols(o.db, "SELECT name FROM pragma_table_info('prefs_parts') ORDER BY cid");
    if (!partCols.ok()) return fail(Classify(partCols.rc()), "cannot read the layout");
    names.clear();
    while ((rc = partCols.Step()) == SQLITE_ROW) names.push_back(ColumnText(partCols.get(), 0));
    if (rc != SQLITE_DONE) return fail(Classify(rc), "cannot read the layout");
    if (!names.empty() && names != std::vector<std::string>{"key", "n", "part"})
      return fail(OpenResult::Damaged, "its prefs_parts table has other columns", false);
  }

  // The write-ahead log: a commit is one append to the log, synced only when the log is copied
  // back. A killed process loses nothing that was committed; a power cut may lose the last
  // commits, never the database. Where the log cannot be used the store stays with the journal.
  {
    Stmt mode(o.db, "PRAGMA journal_mode = WAL");
    if (!mode.ok()) return fail(Classify(mode.rc()), "cannot set up");
    rc = mode.Step();
    if (rc != SQLITE_ROW) return fail(Classify(rc), "cannot set up");
    if (ColumnText(mode.get(), 0) == "wal") {
      Exec(o.db, "PRAGMA synchronous = NORMAL");
      Stmt size(o.db, "PRAGMA page_size");
      const long long page = size.ok() && size.Step() == SQLITE_ROW ? sqlite3_column_int64(size.get(), 0) : 4096;
      Exec(o.db, "PRAGMA wal_autocheckpoint = " + std::to_string(std::max(16LL, kLogBytes / std::max(512LL, page))));
      Exec(o.db, "PRAGMA journal_size_limit = " + std::to_string(kLogBytes));
    }
  }
  // Also proves the store writable now: a database another process holds is left alone.
  if (!Exec(o.db, "BEGIN IMMEDIATE") ||
      !Exec(o.db, "CREATE TABLE IF NOT EXISTS prefs_parts (key TEXT NOT NULL, n INTEGER NOT NULL, "
                  "part BLOB NOT NULL, PRIMARY KEY (key, n))") ||
      !Exec(o.db, "COMMIT"))
    return fail(Classify(sqlite3_errcode(o.db)), "cannot write");

  {
    Stmt all(o.db, "SELECT key, type, value FROM prefs");
    if (!all.ok()) return fail(Classify(all.rc()), "cannot read");
    while ((rc = all.Step()) == SQLITE_ROW) {
      std::string key = ColumnText(all.get(), 0);
      if (ColumnText(all.get(), 1) == kParts && sqlite3_column_type(all.get(), 2) == SQLITE_INTEGER) {
        if (auto parts = ReadParts(o.db, key, sqlite3_column_int64(all.get(), 2))) {
          o.rows.emplace(key, parts->text);
          o.parts.emplace(std::move(key), std::move(*parts));
          continue;
        }
      }
      if (auto v = DecodeRow(o.db, all.get(), 1))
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

bool Step(Stmt& st) {
  const bool done = st.Step() == SQLITE_DONE;
  st.Reset();
  return done;
}

// Bytes at the start, and then at the end, that two texts share.
std::size_t SamePrefix(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  constexpr std::size_t kBlock = 4096;
  std::size_t i = 0;
  while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0) i += kBlock;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}
std::size_t SameSuffix(std::string_view a, std::string_view b, std::size_t limit) {
  const std::size_t n = std::min({a.size(), b.size(), limit});
  constexpr std::size_t kBlock = 4096;
  std::size_t i = 0;
  while (i + kBlock <= n && std::memcmp(a.end() - i - kBlock, b.end() - i - kBlock, kBlock) == 0) i += kBlock;
  while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i]) ++i;
  return i;
}

// A new piece, or (`replace`) new bytes for one that is there: its row stays where it is.
bool PutPiece(State& s, const std::string& key, sqlite3_int64 n, const char* bytes, std::size_t size, bool replace = false) {
  Stmt& st = replace ? s.setPart : s.putPart;
  if (!(st.BindText(1, key) && sqlite3_bind_int64(st.get(), 2, n) == SQLITE_OK &&
        sqlite3_bind_blob(st.get(), 3, bytes, int(size), SQLITE_STATIC) == SQLITE_OK)) {
    st.Reset();
    return false;
  }
  return Step(st);
}

bool DropPiece(State& s, const std::string& key, sqlite3_int64 n) {
  return s.delPart.BindText(1, key) && sqlite3_bind_int64(s.delPart.get(), 2, n) == SQLITE_OK && Step(s.delPart);
}

bool DropParts(State& s, const std::string& key) { return s.delParts.BindText(1, key) && Step(s.delParts); }

// Cuts `size` bytes into the fewest pieces of about equal size.
std::vector<std::size_t> Cut(std::size_t size) {
  if (size == 0) return {};
  const std::size_t count = std::max<std::size_t>(1, (size + kPartBytes - 1) / kPartBytes);
  std::vector<std::size_t> sizes(count, size / count);
  for (std::size_t i = 0; i < size % count; ++i) ++sizes[i];
  return sizes;
}

// Writes a long string whole, in new pieces.
bool WriteAllParts(State& s, const std::string& key, const std::string& text, std::vector<Piece>& pieces) {
  pieces.clear();
  if (!DropParts(s, key)) return false;
  std::size_t at = 0;
  for (std::size_t size : Cut(text.size())) {
    const sqlite3_int64 n = sqlite3_int64(pieces.size() + 1) * kPieceGap;
    if (!PutPiece(s, key, n, text.data() + at, size)) return false;
    pieces.push_back({n, size});
    at += size;
  }
  return true;
}

// Writes a long string over its flushed form `old`: the pieces that hold only bytes before the
// first change or after the last one stay as they are; the ones between are cut anew.
bool WriteParts(State& s, const std::string& key, const std::string& text, const Parts* old, std::vector<Piece>& pieces) {
  if (!old || old->pieces.empty()) return WriteAllParts(s, key, text, pieces);
  const std::string& was = old->text;
  const std::size_t prefix = SamePrefix(was, text);
  if (prefix == was.size() && prefix == text.size()) {
    pieces = old->pieces;
    return true;
  }
  const std::size_t suffix = SameSuffix(was, text, std::min(was.size(), text.size()) - prefix);
  // The old pieces [first, last] hold the changed bytes [prefix, was.size() - suffix); a pure
  // insertion takes the piece it lands in (at the very end, the last one).
  const std::vector<Piece>& op = old->pieces;
  std::size_t first = 0, start = 0;
  while (first + 1 < op.size() && start + op[first].size <= prefix) start += op[first++].size;
  std::size_t last = first, end = start + op[first].size;
  while (last + 1 < op.size() && end < was.size() - suffix) end += op[++last].size;
  // Small pieces take a neighbour in, so pieces do not dwindle edit by edit.
  if (end - start < kPartBytes / 2 && last + 1 < op.size()) end += op[++last].size;
  if (end - start < kPartBytes / 2 && first > 0) start -= op[--first].size;
  const std::size_t newEnd = end + text.size() - was.size();
  const std::vector<std::size_t> sizes = Cut(newEnd - start);
  // Numbers for the new pieces: those of the pieces they replace, then ones in the gap after.
  const sqlite3_int64 low = op[last].n, high = last + 1 < op.size() ? op[last + 1].n : op[last].n + kPieceGap * sqlite3_int64(sizes.size() + 1);
  const std::size_t replaced = last - first + 1;
  if (sizes.size() > replaced && high - low <= sqlite3_int64(sizes.size() - replaced))
    return WriteAllParts(s, key, text, pieces);  // no room left between: number them all again
  pieces.assign(op.begin(), op.begin() + std::ptrdiff_t(first));
  std::size_t at = start;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const sqlite3_int64 n = i < replaced ? op[first + i].n
                                         : low + (high - low) * sqlite3_int64(i - replaced + 1) / sqlite3_int64(sizes.size() - replaced + 1);
    if (!PutPiece(s, key, n, text.data() + at, sizes[i], i < replaced)) return false;
    pieces.push_back({n, sizes[i]});
    at += sizes[i];
  }
  for (std::size_t i = sizes.size(); i < replaced; ++i)
    if (!DropPiece(s, key, op[first + i].n)) return false;
  pieces.insert(pieces.end(), op.begin() + std::ptrdiff_t(last + 1), op.end());
  return true;
}

bool Commit(State& s) {
  if (!Exec(s.db, "BEGIN IMMEDIATE")) return false;
  if (s.clearAll && !(Exec(s.db, "DELETE FROM prefs") && Exec(s.db, "DELETE FROM prefs_parts"))) return false;
  s.writtenPieces.clear();
  for (const std::string& key : s.dirty) {
    auto it = s.values.find(key);
    auto kept = s.clearAll ? s.flushedParts.end() : s.flushedParts.find(key);
    const std::string* text = it == s.values.end() ? nullptr : std::get_if<std::string>(&it->second);
    const bool inParts = text && text->size() > kInlineBytes;
    if (inParts) {
      if (!WriteParts(s, key, *text, kept == s.flushedParts.end() ? nullptr : &kept->second, s.writtenPieces[key]))
        return false;
    } else if (kept != s.flushedParts.end() && !DropParts(s, key)) {
      return false;
    }
    Stmt& st = it == s.values.end() ? s.del : s.put;
    bool bound = st.BindText(1, key);
    if (it != s.values.end()) {
      if (const int* i = std::get_if<int>(&it->second)) {
        bound = bound && st.BindText(2, kInt) && sqlite3_bind_int64(st.get(), 3, *i) == SQLITE_OK;
      } else if (inParts) {
        bound = bound && st.BindText(2, kParts) && sqlite3_bind_int64(st.get(), 3, sqlite3_int64(text->size())) == SQLITE_OK;
      } else {
        bound = bound && st.BindText(2, kString) && st.BindText(3, *text);
      }
    }
    if (!bound) {
      st.Reset();
      return false;
    }
    if (!Step(st)) return false;
  }
  return Exec(s.db, "COMMIT");
}

// After a commit: the flushed text of every key now kept in pieces.
void RememberParts(State& s) {
  if (s.clearAll) s.flushedParts.clear();
  for (const std::string& key : s.dirty) {
    auto it = s.values.find(key);
    const std::string* text = it == s.values.end() ? nullptr : std::get_if<std::string>(&it->second);
    if (text && text->size() > kInlineBytes) {
      Parts& p = s.flushedParts[key];
      p.text = *text;
      p.pieces = std::move(s.writtenPieces[key]);
    } else {
      s.flushedParts.erase(key);
    }
  }
  s.writtenPieces.clear();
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
  Stmt putPart(o.db, "INSERT OR REPLACE INTO prefs_parts (key, n, part) VALUES (?1, ?2, ?3)");
  Stmt setPart(o.db, "UPDATE prefs_parts SET part = ?3 WHERE key = ?1 AND n = ?2");
  Stmt delPart(o.db, "DELETE FROM prefs_parts WHERE key = ?1 AND n = ?2");
  Stmt delParts(o.db, "DELETE FROM prefs_parts WHERE key = ?1");
  if (!put.ok() || !del.ok() || !putPart.ok() || !setPart.ok() || !delPart.ok() || !delParts.ok()) {
    Log::Error("prefs: cannot prepare database " + dbPath + " (" + sqlite3_errmsg(o.db) +
               "); keeping values in memory only");
    put = Stmt();
    del = Stmt();
    putPart = Stmt();
    setPart = Stmt();
    delPart = Stmt();
    delParts = Stmt();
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
  s.putPart = std::move(putPart);
  s.setPart = std::move(setPart);
  s.delPart = std::move(delPart);
  s.delParts = std::move(delParts);
  s.flushedParts = std::move(o.parts);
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
  RememberParts(s);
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
    Stmt q(db, "SELECT key, type, value FROM prefs WHERE key = ?1");
    if (q.ok() && q.BindText(1, key) && q.Step() == SQLITE_ROW) result = DecodeRow(db, q.get(), 1);
  }
  sqlite3_close_v2(db);
  return result;
}

std::string Prefs::Path() { return S().path; }
