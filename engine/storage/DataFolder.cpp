/*
 * Chooses and creates the folders for saved data and for caches, and holds the lock that keeps a
 * second game off the same data. Each class keeps its state in one function-local static behind
 * its own mutex. Path works out the folder anew at each call, so a changed override or environment
 * takes effect at the next one, but creates it and logs only when the result differs from the
 * remembered path. The two differ on failure: DataFolder still returns the path, CacheFolder
 * returns an empty one.
 */
#include "engine/storage/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace {
struct State {
  std::mutex mu;
  std::string override;
  std::string prepared;  // the last path whose folder was created (or failed to be)
  int lockFd = -1;
  std::string locked;    // the folder whose lock lockFd holds
};
State& S() {
  static State s;
  return s;
}

bool Absolute(const char* p) { return p && p[0] == '/'; }

std::string Home() {
  const char* home = std::getenv("HOME");
  if (Absolute(home)) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && Absolute(pw->pw_dir)) return pw->pw_dir;
  return {};
}

// $<variable>/voicepets when it is set and absolute, else ~/<inHome>/voicepets; empty when no
// home folder is known.
std::string Default(const char* variable, const char* inHome) {
  // A relative value is passed over: XDG_DATA_HOME=/data gives /data/voicepets, while
  // XDG_DATA_HOME=data falls back to the home folder.
  const char* xdg = std::getenv(variable);
  if (Absolute(xdg)) return std::string(xdg) + "/voicepets";
  const std::string home = Home();
  return home.empty() ? std::string() : home + "/" + inHome + "/voicepets";
}

struct CacheState {
  std::mutex mu;
  std::string override;
  std::string prepared;  // the last path asked for, and what Path gave for it
  std::string given;
  bool asked = false;
};
CacheState& C() {
  static CacheState c;
  return c;
}
}  // namespace

void DataFolder::SetOverride(const std::string& dir) {
  std::lock_guard<std::mutex> g(S().mu);
  S().override = dir;
}

std::string DataFolder::Path() {
  std::lock_guard<std::mutex> g(S().mu);
  std::string path = S().override.empty() ? Default("XDG_DATA_HOME", ".local/share") : S().override;
  const bool noHome = path.empty();
  if (noHome) path = ".local/share/voicepets";
  if (path != S().prepared) {
    // Remembered before the attempt, so a folder that cannot be made is logged once and not at
    // every call.
    S().prepared = path;
    if (noHome) Log::Error("data folder: no home folder is known; using " + path + " in the working folder");
    std::string err;
    if (!Files::CreateDirectories(path, &err)) Log::Error("data folder: " + err);
  }
  return path;
}

// The lock is left alone; Unlock is what drops it.
void DataFolder::Reset() {
  std::lock_guard<std::mutex> g(S().mu);
  S().override.clear();
  S().prepared.clear();
}

bool DataFolder::Lock(const std::string& folder, std::string* err) {
  std::lock_guard<std::mutex> g(S().mu);
  State& s = S();
  // flock belongs to the open file, not the process: a second open of the same lock file would be
  // refused by our own first one and reported as another copy running.
  if (s.lockFd >= 0 && s.locked == folder) return true;
  const std::string path = folder + "/voicepets.lock";
  // Close-on-exec keeps a program started from here from inheriting the descriptor, and the lock
  // with it.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (err) *err = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  int rc;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    // Saved first, since pread and close may overwrite errno.
    const int why = errno;
    // The holder writes its process id, so the message can name it.
    char pid[32] = {};
    const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
    ::close(fd);
    if (err) {
      if (why == EWOULDBLOCK) {
        // The id is a hint: when the holder has not written it yet, the message goes out without
        // it.
        std::string holder = n > 0 ? std::string(pid, size_t(n)) : std::string();
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
        *err = "another copy of the game is running on the data folder " + folder +
               (holder.empty() ? std::string() : " (process " + holder + ")");
      } else {
        *err = "cannot lock " + path + ": " + std::strerror(why);
      }
    }
    return false;
  }
  // The old lock is let go only once the new one is held, so a failed switch leaves the old folder
  // locked.
  if (s.lockFd >= 0) ::close(s.lockFd);
  s.lockFd = fd;
  s.locked = folder;
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first, or a shorter id would leave old digits behind: 99 written over 12345 would read
  // as 99, then 45.
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // Only the message of a second start would miss the id.
  }
  return true;
}

void DataFolder::Unlock() {
  std::lock_guard<std::mutex> g(S().mu);
  // Closing the descriptor releases the lock; the file itself stays, as its presence alone means
  // nothing.
  if (S().lockFd >= 0) ::close(S().lockFd);
  S().lockFd = -1;
  S().locked.clear();
}

void CacheFolder::SetOverride(const std::string& dir) {
  std::lock_guard<std::mutex> g(C().mu);
  C().override = dir;
}

std::string CacheFolder::Path() {
  std::lock_guard<std::mutex> g(C().mu);
  CacheState& c = C();
  const std::string path = c.override.empty() ? Default("XDG_CACHE_HOME", ".cache") : c.override;
  // A remembered failure is returned too, without another try. `asked` is needed because an
  // unknown home gives an empty path, equal to the initial `prepared`, and the first warning would
  // be skipped.
  if (c.asked && path == c.prepared) return c.given;
  c.asked = true;
  c.prepared = path;
  c.given.clear();
  std::string err;
  if (path.empty())
    Log::Warning("cache folder: no home folder is known; nothing is cached");
  else if (!Files::CreateDirectories(path, &err))
    Log::Warning("cache folder: " + err + "; nothing is cached");
  else
    c.given = path;
  return c.given;
}

void CacheFolder::Reset() {
  std::lock_guard<std::mutex> g(C().mu);
  C().override.clear();
  // Enough to make the next Path start over, as it then overwrites both `prepared` and `given`.
  C().asked = false;
}
