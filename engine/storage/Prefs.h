#pragma once
// The key-value store of named ints and strings, kept in a SQLite database.
//
// Writes live in memory until Save(), which flushes every change since the last flush in one
// transaction, so a crash leaves the last flushed state whole. Close() drops what was not
// flushed, as a killed app would; a clean quit calls Save() first. Without an open database
// (before Open, or when none could be made) the store works in memory only.
// The store belongs to the main thread.
#include <optional>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

class Prefs {
 public:
  using Value = std::variant<int, std::string>;

  // Opens or creates the database and loads it; changes made before, in memory only, stay as
  // unflushed changes on top. A database that cannot be opened or is damaged (not a database,
  // failing its check, another layout) is logged as an error naming its path, moved aside to
  // "<path>.corrupt-<n>", and replaced by a fresh, empty one. Returns false only when no
  // database can be used at all; the store then keeps working in memory. An open database is
  // closed first, as by Close().
  // An entry that cannot be read (of no known form, or a long text with pieces missing) is left
  // out with a warning, after whatever can be read of it is kept beside the database as
  // "<key>.unreadable-<n>.json" (".txt" for a text that does not start as JSON does), since the
  // first write of its key replaces it.
  static bool Open(const std::string& dbPath);
  // Closes the database without flushing and empties the store.
  static void Close();

  // Reading a key of the other type gives the default, but a text that is one whole int reads as
  // that int. A value read from the database that cannot serve as the type asked for, or that a
  // value of the other type replaces, is first kept beside the database as for an entry that
  // cannot be read, with a warning (once).
  static int GetInt(const std::string& key, int def = 0);
  static void SetInt(const std::string& key, int value);
  static std::string GetString(const std::string& key, const std::string& def = "");
  static void SetString(const std::string& key, const std::string& value);
  // Replaces `count` bytes at `at` of a string value with `text`, as SetString of the edited
  // string would: for a long text (a document saved on every change) only the pieces that hold
  // the bytes are touched, in memory and at the next flush. False, with nothing changed, when
  // key holds no string or the range lies outside it.
  static bool EditString(const std::string& key, std::size_t at, std::size_t count, std::string_view text);
  // The length of a string value; nullopt when key holds none.
  static std::optional<std::size_t> StringSize(const std::string& key);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // Flushes all changes, deletes included, in one transaction. True when the database holds
  // the store's content afterwards (at once when nothing changed). On failure the changes stay
  // pending for the next Save; without a database it returns false. The error is logged when
  // saving starts to fail, and its end when a flush works again, not at every try between.
  static bool Save();
  // True from a flush that failed until one that works: what changed since is not on disk.
  static bool SaveFailing();
  // Tests: while on, every flush fails as on a full disk, leaving the database untouched.
  static void SimulateFailure(bool on);

  // The flushed value of key in the database file at dbPath, opened read-only on its own
  // connection, or read on the store's own when it is the open store's database (which no
  // other connection can read while it is open); pending changes are not seen. nullopt when the
  // file, the key or a value of a known form is missing.
  static std::optional<Value> ReadFlushed(const std::string& dbPath, const std::string& key);

  // Path of the open database; empty when none is open.
  static std::string Path();
};
