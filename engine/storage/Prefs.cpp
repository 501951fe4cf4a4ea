#include "engine/storage/Prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/storage/Files.h"
#include "engine/storage/internal/LogCopier.h"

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

// A long string, in memory as in the database: its pieces in order, each with its number
// (the n of its row). An edit changes the pieces it touches and marks them to be written.
struct LongText {
  struct Piece {
    sqlite3_int64 n;
    std::string bytes;
    bool dirty;  // to be written at the next flush
  };
  std::vector<Piece> pieces;
  std::vector<sqlite3_int64> dropped;  // numbers whose rows the next flush deletes
  std::size_t size = 0;
  std::size_t flushedSize = 0;  // the length its prefs row holds, once flushed in pieces
  bool rewrite = false;  // the next flush writes every piece afresh (its old rows go first)

  // The fewest pieces of about equal size for `size` bytes.
  static std::vector<std::size_t> Cut(std::size_t size) {
    if (size == 0) return {};
    const std::size_t count = (size + kPartBytes - 1) / kPartBytes;
    std::vector<std::size_t> sizes(count, size / count);
    for (std::size_t i = 0; i < size % count; ++i) ++sizes[i];
    return sizes;
  }
  static LongText Of(std::string_view text) {
    LongText t;
    t.Renumber(text);
    return t;
  }
  // Every piece anew, numbered from the start.
  void Renumber(std::string_view text) {
    pieces.clear();
    dropped.clear();
    std::size_t at = 0;
    for (std::size_t n : Cut(text.size())) {
      pieces.push_back({sqlite3_int64(pieces.size() + 1) * kPieceGap, std::string(text.substr(at, n)), true});
      at += n;
    }
    size = text.size();
    rewrite = true;
  }
  std::string Text() const {
    std::string t;
    t.reserve(size);
    for (const Piece& p : pieces) t += p.bytes;
    return t;
  }
  // How many bytes at the start, and then at the end (at most `limit`), the text shares with
  // `other`.
  std::size_t SamePrefix(std::string_view other) const {
    std::size_t at = 0;
    for (const Piece& p : pieces) {
      const std::size_t n = std::min(p.bytes.size(), other.size() - at);
      if (std::memcmp(p.bytes.data(), other.data() + at, n) == 0) {
        at += n;
        if (n == p.bytes.size()) continue;
        return at;
      }
      std::size_t i = 0;
      while (p.bytes[i] == other[at + i]) ++i;
      return at + i;
    }
    return at;
  }
  std::size_t SameSuffix(std::string_view other, std::size_t limit) const {
    std::size_t same = 0;
    for (auto p = pieces.rbegin(); p != pieces.rend() && same < limit; ++p) {
      const std::string& b = p->bytes;
      const std::size_t n = std::min(b.size(), limit - same);
      if (std::memcmp(b.data() + b.size() - n, other.data() + other.size() - same - n, n) == 0) {
        same += n;
        if (n == b.size()) continue;
        return same;
      }
      std::size_t i = 0;
      while (b[b.size() - 1 - i] == other[other.size() - 1 - same - i]) ++i;
      return same + i;
    }
    return same;
  }
  // Replaces `count` bytes at `at` (both within the text) with `text`: the pieces that hold
  // them are cut anew, small ones taking a neighbour in so pieces do not dwindle edit by edit.
  void Replace(std::size_t at, std::size_t count, std::string_view text) {
    if (pieces.empty()) {
      Renumber(text);
      return;
    }
    std::size_t first = 0, start = 0;
    while (first + 1 < pieces.size() && start + pieces[first].bytes.size() <= at) start += pieces[first++].bytes.size();
    std::size_t last = first, end = start + pieces[first].bytes.size();
    while (last + 1 < pieces.size() && end < at + count) end += pieces[++last].bytes.size();
    if (end - start - count + text.size() < kPartBytes / 2 && last + 1 < pieces.size()) end += pieces[++last].bytes.size();
    if (end - start - count + text.size() < kPartBytes / 2 && first > 0) start -= pieces[--first].bytes.size();
    std::string region;
    region.reserve(end - start - count + text.size());
    for (std::size_t i = first; i <= last; ++i) region += pieces[i].bytes;
    region.replace(at - start, count, text);
    const std::vector<std::size_t> sizes = Cut(region.size());
    const std::size_t replaced = last - first + 1;
    // Numbers: those of the pieces replaced, then ones in the gap after them.
    const sqlite3_int64 low = pieces[last].n;
    const sqlite3_int64 high = last + 1 < pieces.size() ? pieces[last + 1].n : low + kPieceGap * sqlite3_int64(sizes.size() + 1);
    if (sizes.size() > replaced && high - low <= sqlite3_int64(sizes.size() - replaced)) {
      std::string all = Text();
      all.replace(at, count, text);
      Renumber(all);  // no room left between: number them all again
      return;
    }
    std::vector<Piece> made;
    std::size_t from = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const sqlite3_int64 n = i < replaced ? pieces[first + i].n
                                           : low + (high - low) * sqlite3_int64(i - replaced + 1) /
                                                       sqlite3_int64(sizes.size() - replaced + 1);
      made.push_back({n, region.substr(from, sizes[i]), true});
      from += sizes[i];
    }
    for (std::size_t i = sizes.size(); i < replaced; ++i) dropped.push_back(pieces[first + i].n);
    pieces.erase(pieces.begin() + std::ptrdiff_t(first), pieces.begin() + std::ptrdiff_t(last + 1));
    pieces.insert(pieces.begin() + std::ptrdiff_t(first), std::make_move_iterator(made.begin()),
                  std::make_move_iterator(made.end()));
    size = size - count + text.size();
  }
};

// The write-ahead log is copied back into the database once it holds about kLogBytes, on the
// copier's thread (LogCopier). Should the copies fall kLogBehind times as far behind (flushes
// that follow each other too closely for a copy to take in the whole log), a flush waits for a
// whole copy, so the log stays bounded; only a log grown past that is cut back when it starts
// over (cutting waits for the disk). Pages stay at SQLite's default: a flush that changes one
// record logs one page or two, and larger ones only made every log entry, and so every sync,
// larger.
constexpr long long kLogBytes = 4 << 20;
constexpr long long kLogBehind = 4;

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
std::optional<LongText> ReadParts(sqlite3* db, const std::string& key, sqlite3_int64 length) {
  if (length <= 0) return std::nullopt;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT n, part FROM prefs_parts WHERE key = ?1 ORDER BY n", -1, &q, nullptr) != SQLITE_OK) {
    sqlite3_finalize(q);
    return std::nullopt;
  }
  sqlite3_bind_text(q, 1, key.data(), int(key.size()), SQLITE_STATIC);
  LongText t;
  bool ok = true;
  int rc;
  while (ok && (rc = sqlite3_step(q)) == SQLITE_ROW) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(q, 1));
    const std::size_t n = std::size_t(sqlite3_column_bytes(q, 1));
    ok = n > 0 && n <= kPartBytes && t.size + n <= std::size_t(length);
    if (ok) {
      t.pieces.push_back({sqlite3_column_int64(q, 0), std::string(p, n), false});
      t.size += n;
    }
  }
  ok = ok && rc == SQLITE_DONE && t.size == std::size_t(length);
  sqlite3_finalize(q);
  if (!ok) return std::nullopt;
  t.flushedSize = t.size;
  return t;
}

// The int a text is, when it is one whole (an optional minus and digits, within the int range).
std::optional<int> ReadsAsInt(std::string_view text) {
  int v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

// The value of a row whose type and value sit in columns typeCol and typeCol + 1, with the key
// in column 0. An int written as a text (by hand, say) is read as the number it is.
std::optional<Prefs::Value> DecodeRow(sqlite3* db, sqlite3_stmt* s, int typeCol) {
  const int valueCol = typeCol + 1;
  const std::string type = ColumnText(s, typeCol);
  const int storage = sqlite3_column_type(s, valueCol);
  if (type == kParts && storage == SQLITE_INTEGER) {
    auto parts = ReadParts(db, ColumnText(s, 0), sqlite3_column_int64(s, valueCol));
    if (!parts) return std::nullopt;
    return Prefs::Value(parts->Text());
  }
  if (type == kInt && storage == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(s, valueCol);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return Prefs::Value(int(v));
  }
  if (type == kInt && storage == SQLITE_TEXT) {
    if (auto v = ReadsAsInt(ColumnText(s, valueCol))) return Prefs::Value(*v);
    return std::nullopt;
  }
  if (type == kString && storage == SQLITE_TEXT) return Prefs::Value(ColumnText(s, valueCol));
  return std::nullopt;
}

// What can be read of a row of no known form: the pieces there are of a long text, in order, or
// else the value's bytes.
std::string ReadablePart(sqlite3* db, sqlite3_stmt* row) {
  if (ColumnText(row, 1) != kParts) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(row, 2));
    return p ? std::string(p, std::size_t(sqlite3_column_bytes(row, 2))) : std::string();
  }
  std::string bytes;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT part FROM prefs_parts WHERE key = ?1 ORDER BY n", -1, &q, nullptr) == SQLITE_OK) {
    const std::string key = ColumnText(row, 0);
    sqlite3_bind_text(q, 1, key.data(), int(key.size()), SQLITE_STATIC);
    while (sqlite3_step(q) == SQLITE_ROW) {
      if (const auto* p = static_cast<const char*>(sqlite3_column_blob(q, 0)))
        bytes.append(p, std::size_t(sqlite3_column_bytes(q, 0)));
    }
  }
  sqlite3_finalize(q);
  return bytes;
}

// Keeps what was stored under key, once it cannot be used as it is, in a file beside the
// database, so that nothing written under key afterwards loses it: "<key>.unreadable-<n>.json"
// for a text that starts as JSON does, ".txt" for any other. Says where, for the log line.
std::string KeepAside(const std::string& dbPath, const std::string& key, std::string_view bytes) {
  std::string folder = fs::path(dbPath).parent_path().string();
  if (folder.empty()) folder = ".";
  // The key as a file name: letters, digits, '_', '-' and '.', not first, others as '_'.
  std::string stem = key.substr(0, 100);
  for (std::size_t i = 0; i < stem.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(stem[i]);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plain && !(c == '.' && i > 0)) stem[i] = '_';
  }
  if (stem.empty()) stem = "_";
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  const bool json = first != std::string_view::npos && (bytes[first] == '{' || bytes[first] == '[');
  std::string path, err;
  if (Files::KeepAside(folder, stem, json ? ".json" : ".txt", bytes, &path, &err)) return "it is kept in " + path;
  return "it cannot be kept in a file (" + err + "); it was: " + Fmt::Clip(bytes);
}

using Map = std::unordered_map<std::string, Prefs::Value>;
using Longs = std::unordered_map<std::string, LongText>;

struct State {
  sqlite3* db = nullptr;
  std::string path;
  Stmt begin, commit, set, put, del, putPart, setPart, delPart, delParts;
  Map values;                          // the store as the game sees it: ints and short strings
  Longs longs;                         // and long strings (a key is in one of the two at most)
  std::unordered_set<std::string> inParts;  // keys whose flushed value is in pieces
  std::unordered_set<std::string> dirty;  // keys changed since the last flush
  // Keys whose value is still the one read from the database: one of them that is asked for as
  // the other type, or replaced by a value of it, is kept aside first.
  std::unordered_set<std::string> asLoaded;
  bool clearAll = false;               // DeleteAll since the last flush
  bool failing = false;                // the last flush with changes failed
  bool simulateFailure = false;        // tests: every flush fails
  std::unique_ptr<LogCopier> copier;   // with the log, once the database is open
  long long logPages = 0;              // the log's length that asks for a copy
  bool logFarBehind = false;           // the flush waits for a copy

  void CloseDb() {
    copier.reset();  // before the store's connection, the last, which copies what is left
    for (Stmt* st : Statements()) *st = Stmt();
    sqlite3_close_v2(db);
    db = nullptr;
    path.clear();
    inParts.clear();
    asLoaded.clear();
  }
  ~State() { CloseDb(); }
  std::array<Stmt*, 9> Statements() { return {&begin, &commit, &set, &put, &del, &putPart, &setPart, &delPart, &delParts}; }
};
State& S() {
  MainThread::Expect("The preferences store");
  static State s;
  return s;
}

enum class OpenResult { Ok, Damaged, Unavailable };

struct Opened {
  OpenResult result = OpenResult::Unavailable;
  sqlite3* db = nullptr;
  Map rows;
  Longs longs;  // the rows kept in pieces
  long long logPages = 0;  // the pages of log a copy waits for; 0: no write-ahead log
  std::string why;
};

// After every flush's commit, with the log's length in pages.
int LogGrew(void* state, sqlite3*, const char*, int pages) {
  State& s = *static_cast<State*>(state);
  s.copier->Committed();
  if (pages >= s.logPages * kLogBehind)
    s.logFarBehind = true;
  else if (pages >= s.logPages)
    s.copier->Request();
  return SQLITE_OK;
}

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

// Another connection's lock is waited for up to about two seconds, in short steps: the copier's
// commit that starts the log over holds it for a sync, and a flush waits no longer than that.
int WaitForLock(void*, int tries) {
  if (tries >= 10000) return 0;
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  return 1;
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
    o.longs.clear();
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
  sqlite3_busy_handler(o.db, &WaitForLock, nullptr);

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
      o.logPages = std::max(16LL, kLogBytes / std::max(512LL, page));
      // SQLite's own copies, made in the flush that fills the log, until the copier takes over.
      Exec(o.db, "PRAGMA wal_autocheckpoint = " + std::to_string(o.logPages));
      Exec(o.db, "PRAGMA journal_size_limit = " + std::to_string(kLogBytes * kLogBehind));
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
          o.longs.emplace(std::move(key), std::move(*parts));
          continue;
        }
      }
      if (auto v = DecodeRow(o.db, all.get(), 1)) {
        o.rows.emplace(std::move(key), std::move(*v));
        continue;
      }
      // Left out of the store, and so replaced by the first write of its key: what can be read
      // of it is kept first.
      const std::string bytes = ReadablePart(o.db, all.get());
      std::string what = "; ";
      if (ColumnText(all.get(), 1) == kParts && sqlite3_column_type(all.get(), 2) == SQLITE_INTEGER)
        what += std::to_string(bytes.size()) + " of its " + std::to_string(sqlite3_column_int64(all.get(), 2)) +
                " bytes are there and ";
      what += bytes.empty() ? "nothing of it can be read" : KeepAside(path, key, bytes);
      Log::Warning("prefs: ignoring entry \"" + Fmt::Clip(key) + "\" of an unknown form in " + path + what);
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

// A piece's new bytes: its row stays where it is (an update), or a new row for a new number.
bool PutPiece(State& s, const std::string& key, const LongText::Piece& p) {
  for (Stmt* st : {&s.setPart, &s.putPart}) {
    if (!(st->BindText(1, key) && sqlite3_bind_int64(st->get(), 2, p.n) == SQLITE_OK &&
          sqlite3_bind_blob(st->get(), 3, p.bytes.data(), int(p.bytes.size()), SQLITE_STATIC) == SQLITE_OK)) {
      st->Reset();
      return false;
    }
    if (!Step(*st)) return false;
    if (sqlite3_changes(s.db) > 0) return true;
  }
  return false;
}

bool DropPiece(State& s, const std::string& key, sqlite3_int64 n) {
  return s.delPart.BindText(1, key) && sqlite3_bind_int64(s.delPart.get(), 2, n) == SQLITE_OK && Step(s.delPart);
}

bool DropParts(State& s, const std::string& key) { return s.delParts.BindText(1, key) && Step(s.delParts); }

// The rows of a long string that changed since the last flush.
bool WriteParts(State& s, const std::string& key, const LongText& t) {
  const bool whole = t.rewrite || s.clearAll || !s.inParts.count(key);
  if (whole) {
    if (!DropParts(s, key)) return false;
  } else {
    for (sqlite3_int64 n : t.dropped)
      if (!DropPiece(s, key, n)) return false;
  }
  for (const LongText::Piece& p : t.pieces)
    if ((p.dirty || whole) && !PutPiece(s, key, p)) return false;
  return true;
}

// Binds a row's key and, unless it is a delete, its value (a long string's length, or the
// value itself) to st, and runs it.
bool PutRow(Stmt& st, const std::string& key, const LongText* longText, const Prefs::Value* value) {
  bool bound = st.BindText(1, key);
  if (longText) {
    bound = bound && st.BindText(2, kParts) && sqlite3_bind_int64(st.get(), 3, sqlite3_int64(longText->size)) == SQLITE_OK;
  } else if (value) {
    if (const int* i = std::get_if<int>(value)) {
      bound = bound && st.BindText(2, kInt) && sqlite3_bind_int64(st.get(), 3, *i) == SQLITE_OK;
    } else {
      bound = bound && st.BindText(2, kString) && st.BindText(3, std::get<std::string>(*value));
    }
  }
  if (!bound) {
    st.Reset();
    return false;
  }
  return Step(st);
}

bool Commit(State& s) {
  if (!Step(s.begin)) return false;
  if (s.clearAll && !(Exec(s.db, "DELETE FROM prefs") && Exec(s.db, "DELETE FROM prefs_parts"))) return false;
  for (const std::string& key : s.dirty) {
    auto it = s.values.find(key);
    auto lt = s.longs.find(key);
    const bool isLong = lt != s.longs.end();
    if (isLong) {
      if (!WriteParts(s, key, lt->second)) return false;
    } else if (s.inParts.count(key) && !s.clearAll && !DropParts(s, key)) {
      return false;
    }
    // A long string's row holds its length: left as it is while that stays.
    if (isLong && !s.clearAll && !lt->second.rewrite && s.inParts.count(key) && lt->second.flushedSize == lt->second.size)
      continue;
    const LongText* longText = isLong ? &lt->second : nullptr;
    const Prefs::Value* value = it == s.values.end() ? nullptr : &it->second;
    if (!longText && !value) {
      if (!PutRow(s.del, key, nullptr, nullptr)) return false;
      continue;
    }
    // A row that stays is changed where it stands, its key's index untouched; a new one added.
    if (!PutRow(s.set, key, longText, value)) return false;
    if (sqlite3_changes(s.db) == 0 && !PutRow(s.put, key, longText, value)) return false;
  }
  return Step(s.commit);
}

// After a commit: the long strings as flushed.
void Settle(State& s) {
  if (s.clearAll) s.inParts.clear();
  for (const std::string& key : s.dirty) {
    auto lt = s.longs.find(key);
    if (lt == s.longs.end()) {
      s.inParts.erase(key);
      continue;
    }
    s.inParts.insert(key);
    LongText& t = lt->second;
    for (LongText::Piece& p : t.pieces) p.dirty = false;
    t.dropped.clear();
    t.rewrite = false;
    t.flushedSize = t.size;
  }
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

  State prepared;
  prepared.begin = Stmt(o.db, "BEGIN IMMEDIATE");
  prepared.commit = Stmt(o.db, "COMMIT");
  prepared.set = Stmt(o.db, "UPDATE prefs SET type = ?2, value = ?3 WHERE key = ?1");
  prepared.put = Stmt(o.db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)");
  prepared.del = Stmt(o.db, "DELETE FROM prefs WHERE key = ?1");
  prepared.putPart = Stmt(o.db, "INSERT OR REPLACE INTO prefs_parts (key, n, part) VALUES (?1, ?2, ?3)");
  prepared.setPart = Stmt(o.db, "UPDATE prefs_parts SET part = ?3 WHERE key = ?1 AND n = ?2");
  prepared.delPart = Stmt(o.db, "DELETE FROM prefs_parts WHERE key = ?1 AND n = ?2");
  prepared.delParts = Stmt(o.db, "DELETE FROM prefs_parts WHERE key = ?1");
  const auto statements = prepared.Statements();
  if (!std::all_of(statements.begin(), statements.end(), [](const Stmt* st) { return st->ok(); })) {
    Log::Error("prefs: cannot prepare database " + dbPath + " (" + sqlite3_errmsg(o.db) +
               "); keeping values in memory only");
    prepared.db = o.db;  // closed with its statements
    return false;
  }

  // Changes made in memory before the database was open stay pending on top of it.
  s.inParts.clear();
  for (const auto& [key, t] : o.longs) s.inParts.insert(key);
  if (s.clearAll) {
    o.rows.clear();
    o.longs.clear();
  }
  for (const std::string& key : s.dirty) {
    o.rows.erase(key);
    o.longs.erase(key);
    if (auto it = s.values.find(key); it != s.values.end()) o.rows.emplace(key, it->second);
    if (auto lt = s.longs.find(key); lt != s.longs.end()) {
      lt->second.Renumber(lt->second.Text());  // its pieces are new to this database
      o.longs.emplace(key, std::move(lt->second));
    }
  }
  s.asLoaded.clear();
  for (const auto& [key, v] : o.rows)
    if (!s.dirty.count(key)) s.asLoaded.insert(key);
  for (const auto& [key, t] : o.longs)
    if (!s.dirty.count(key)) s.asLoaded.insert(key);
  s.values = std::move(o.rows);
  s.longs = std::move(o.longs);
  s.db = o.db;
  s.path = dbPath;
  // The game is the database's only user (one game per data folder, DataFolder::Lock); its
  // second connection is the copier's.
  if (o.logPages > 0) {
    auto copier = std::make_unique<LogCopier>(dbPath);
    if (copier->ok()) {
      s.copier = std::move(copier);
      s.logPages = o.logPages;
      s.logFarBehind = false;
      sqlite3_wal_hook(s.db, &LogGrew, &s);  // in place of SQLite's copies
    }
  }
  const auto mine = s.Statements();
  for (std::size_t i = 0; i < mine.size(); ++i) *mine[i] = std::move(*statements[i]);
  return true;
}

void Prefs::Close() {
  State& s = S();
  s.CloseDb();
  s.values.clear();
  s.longs.clear();
  s.dirty.clear();
  s.clearAll = false;
  s.failing = false;
}

namespace {
// A value from the database that cannot serve as the other type, asked for or given, is kept
// aside once, with a warning: `stored` is its text, `isText` its type, `how` what happens to it.
void KeepMismatch(State& s, const std::string& key, std::string_view stored, bool isText, const std::string& how) {
  if (!s.asLoaded.erase(key)) return;
  Log::Warning("prefs: entry \"" + Fmt::Clip(key) + "\" in " + s.path + " holds " + (isText ? "a text" : "a number") +
               ", not " + (isText ? "a number" : "a text") + "; " + KeepAside(s.path, key, stored) + " and " + how);
}
}  // namespace

int Prefs::GetInt(const std::string& key, int def) {
  State& s = S();
  if (auto lt = s.longs.find(key); lt != s.longs.end()) {
    KeepMismatch(s, key, lt->second.Text(), true, "it reads as " + std::to_string(def));
    return def;
  }
  auto it = s.values.find(key);
  if (it == s.values.end()) return def;
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  const std::string& text = std::get<std::string>(it->second);
  if (auto v = ReadsAsInt(text)) return *v;  // a number written as a text is that number
  KeepMismatch(s, key, text, true, "it reads as " + std::to_string(def));
  return def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) {
  State& s = S();
  if (auto lt = s.longs.find(key); lt != s.longs.end()) return lt->second.Text();
  auto it = s.values.find(key);
  if (it == s.values.end()) return def;
  if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  KeepMismatch(s, key, std::to_string(std::get<int>(it->second)), false, "it reads as the default");
  return def;
}

namespace {
void Set(const std::string& key, Prefs::Value v) {
  State& s = S();
  const std::string* text = std::get_if<std::string>(&v);
  if (s.asLoaded.count(key)) {
    // The value read from the database goes: one that could not be read as the new one's type
    // is kept first.
    if (text) {
      if (auto it = s.values.find(key); it != s.values.end() && std::holds_alternative<int>(it->second))
        KeepMismatch(s, key, std::to_string(std::get<int>(it->second)), false, "a text replaces it");
    } else if (auto lt = s.longs.find(key); lt != s.longs.end()) {
      KeepMismatch(s, key, lt->second.Text(), true, "a number replaces it");
    } else if (auto it = s.values.find(key); it != s.values.end()) {
      const std::string* old = std::get_if<std::string>(&it->second);
      if (old && !ReadsAsInt(*old)) KeepMismatch(s, key, *old, true, "a number replaces it");
    }
    s.asLoaded.erase(key);
  }
  if (text && text->size() > kInlineBytes) {
    auto lt = s.longs.find(key);
    if (lt != s.longs.end()) {
      // Only what lies between the bytes both share at the start and at the end changes.
      LongText& t = lt->second;
      const std::size_t prefix = t.SamePrefix(*text);
      if (prefix == t.size && prefix == text->size()) return;  // already pending or flushed
      const std::size_t suffix = t.SameSuffix(*text, std::min(t.size, text->size()) - prefix);
      t.Replace(prefix, t.size - prefix - suffix, std::string_view(*text).substr(prefix, text->size() - prefix - suffix));
    } else {
      s.values.erase(key);
      s.longs.emplace(key, LongText::Of(*text));
    }
  } else {
    auto it = s.values.find(key);
    if (it != s.values.end() && it->second == v) return;  // already pending or already flushed
    s.longs.erase(key);
    s.values.insert_or_assign(key, std::move(v));
  }
  s.dirty.insert(key);
}
}  // namespace

void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool Prefs::EditString(const std::string& key, std::size_t at, std::size_t count, std::string_view text) {
  State& s = S();
  if (auto lt = s.longs.find(key); lt != s.longs.end()) {
    if (at > lt->second.size || count > lt->second.size - at) return false;
    if (count == 0 && text.empty()) return true;
    lt->second.Replace(at, count, text);
    if (lt->second.size <= kInlineBytes) {  // short again: kept whole
      s.values.insert_or_assign(key, lt->second.Text());
      s.longs.erase(lt);
    }
  } else {
    auto it = s.values.find(key);
    std::string* v = it == s.values.end() ? nullptr : std::get_if<std::string>(&it->second);
    if (!v || at > v->size() || count > v->size() - at) return false;
    if (count == 0 && text.empty()) return true;
    v->replace(at, count, text);
    if (v->size() > kInlineBytes) {
      s.longs.emplace(key, LongText::Of(*v));
      s.values.erase(it);
    }
  }
  s.dirty.insert(key);
  return true;
}

std::optional<std::size_t> Prefs::StringSize(const std::string& key) {
  if (auto lt = S().longs.find(key); lt != S().longs.end()) return lt->second.size;
  auto it = S().values.find(key);
  const std::string* v = it == S().values.end() ? nullptr : std::get_if<std::string>(&it->second);
  if (!v) return std::nullopt;
  return v->size();
}

bool Prefs::HasKey(const std::string& key) { return S().values.count(key) != 0 || S().longs.count(key) != 0; }

void Prefs::DeleteKey(const std::string& key) {
  S().asLoaded.erase(key);
  const bool had = S().values.erase(key) + S().longs.erase(key) > 0;
  if (had) S().dirty.insert(key);
}

void Prefs::DeleteAll() {
  State& s = S();
  s.values.clear();
  s.longs.clear();
  s.dirty.clear();
  s.asLoaded.clear();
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
  Settle(s);
  s.dirty.clear();
  s.clearAll = false;
  if (s.logFarBehind) {  // the flush waits for a whole copy, and the log starts over after it
    s.logFarBehind = false;
    s.copier->CopyAndWait();
  }
  if (s.failing) Log::Info("prefs: saving to " + s.path + " works again");
  s.failing = false;
  return true;
}

bool Prefs::SaveFailing() { return S().failing; }
void Prefs::SimulateFailure(bool on) { S().simulateFailure = on; }

std::optional<Prefs::Value> Prefs::ReadFlushed(const std::string& dbPath, const std::string& key) {
  if (dbPath.empty()) return std::nullopt;
  auto read = [&key](sqlite3* db) {
    std::optional<Value> result;
    Stmt q(db, "SELECT key, type, value FROM prefs WHERE key = ?1");
    if (q.ok() && q.BindText(1, key) && q.Step() == SQLITE_ROW) result = DecodeRow(db, q.get(), 1);
    return result;
  };
  // The open store's database is read on the store's connection, which outside a flush sees
  // exactly what was committed. Nothing else opens its file: closing any other descriptor of
  // it would drop the locks the store's connections hold on it.
  State& s = S();
  std::error_code ec;
  if (s.db && fs::equivalent(dbPath, s.path, ec)) return read(s.db);
  if (!LooksLikeDatabase(dbPath)) return std::nullopt;
  sqlite3* db = nullptr;
  std::optional<Value> result;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    result = read(db);
  }
  sqlite3_close_v2(db);
  return result;
}

std::string Prefs::Path() { return S().path; }
