#pragma once
// Copies the store's write-ahead log back into its database on a thread of its own, so that a
// copy and the two syncs it makes (the log's, then the database's) never hold up a flush: a
// flush is one append to the log, and the store's connection goes on appending while a copy
// runs. The copier has its own connection to the database; a copy takes what the log holds when
// it begins and never waits for the store (a "passive" checkpoint). After a complete copy the
// log starts over from its beginning at the next commit, which first syncs the log's new head
// (a write that reached the disk before it could otherwise mix two generations of the log after
// a power cut): the copier makes that commit itself, one that changes nothing, so that the sync
// is its own too, once the store has made none for a moment (flushes come in bursts, such as
// the drops of one frame, and a flush in the burst would wait for the sync). Should the store
// flush first, its flush starts the log over instead.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

class LogCopier {
 public:
  // Opens its connection to the database at path and starts its thread; ok() is false when the
  // connection cannot be made.
  explicit LogCopier(const std::string& path);
  // Waits for a copy under way, then closes its connection.
  ~LogCopier();
  LogCopier(const LogCopier&) = delete;
  LogCopier& operator=(const LogCopier&) = delete;

  bool ok() const { return db_ != nullptr; }
  // Asks for a copy: the thread starts one when it is free. Asks made during a copy make one
  // more copy after it, however many they are.
  void Request();
  // Asks for a copy and waits until one begun after the ask is done: with nothing written to
  // the log meanwhile, it copies the whole log.
  void CopyAndWait();
  // The store committed (called after each of its commits).
  void Committed() { lastCommit_ = Clock::now().time_since_epoch().count(); }

 private:
  using Clock = std::chrono::steady_clock;
  // Without a commit of the store, before the log starts over.
  static constexpr std::chrono::milliseconds kQuiet{5};
  void Run();
  bool CopyOnce(bool storeWaits);  // true when the log is to start over once the store is quiet
  void StartLogOver();

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  bool requested_ = false, stopping_ = false;
  unsigned long long begun_ = 0, finished_ = 0;  // copies
  int waiting_ = 0;  // in CopyAndWait: the store makes no commit
  std::atomic<Clock::rep> lastCommit_{0};
  std::thread thread_;
};
