#include "engine/storage/internal/LogCopier.h"

#include <sqlite3.h>
#include <string>

LogCopier::LogCopier(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return;
  }
  // The copy's syncs, as the store's own copies made them.
  sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  thread_ = std::thread([this] { Run(); });
}

LogCopier::~LogCopier() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  sqlite3_close_v2(db_);
}

void LogCopier::Request() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requested_ = true;
  }
  wake_.notify_one();
}

void LogCopier::CopyAndWait() {
  std::unique_lock<std::mutex> lock(mutex_);
  const unsigned long long mine = begun_ + 1;
  requested_ = true;
  ++waiting_;
  wake_.notify_one();
  done_.wait(lock, [&] { return finished_ >= mine || stopping_; });
  --waiting_;
}

// A commit that changes nothing (the database's user version written as it is) and waits for
// nothing: a store that holds the database just then starts the log over itself.
void LogCopier::StartLogOver() {
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  sqlite3_stmt* read = nullptr;
  std::string version;
  if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK && sqlite3_step(read) == SQLITE_ROW)
    version = std::to_string(sqlite3_column_int64(read, 0));
  sqlite3_finalize(read);
  if (version.empty() || sqlite3_exec(db_, ("PRAGMA user_version = " + version).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void LogCopier::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  bool soon = false;  // a copy is due once the store is quiet
  for (;;) {
    if (soon)
      wake_.wait_for(lock, kQuiet, [this] { return stopping_; });
    else
      wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (stopping_) break;
    requested_ = false;
    ++begun_;
    const bool storeWaits = waiting_ > 0;
    lock.unlock();
    soon = CopyOnce(storeWaits);
    lock.lock();
    ++finished_;
    done_.notify_all();
  }
  done_.notify_all();
}

bool LogCopier::CopyOnce(bool storeWaits) {
  // Failed, it is tried again at the next ask.
  int logged = 0, copied = 0;
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) != SQLITE_OK ||
      logged == 0 || copied < logged)
    return false;
  if (!storeWaits &&
      Clock::now().time_since_epoch().count() - lastCommit_ < std::chrono::duration_cast<Clock::duration>(kQuiet).count())
    return true;
  StartLogOver();
  return false;
}
