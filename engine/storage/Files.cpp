/*
 * Reads, writes, moves and removes files, turning failures into false or an empty optional and,
 * where asked, a message; no state is kept between calls. Writing goes through a locked temporary
 * file that is renamed over the target. The cleanup pass recognises such files by their suffix and
 * tries the same lock to learn whether a writer still has them, so both sides must agree on the
 * name pattern and on how long the lock is held.
 */
#include "engine/storage/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
void SetErr(std::string* err, const std::string& what, const std::string& path, const std::string& why) {
  if (err) *err = what + " " + path + ": " + why;
}
std::string Errno() { return std::strerror(errno); }
}  // namespace

namespace Files {

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool ReadAll(const std::string& path, std::string& out, std::string* err) {
  std::error_code ec;
  // Checked before opening, since opening a pipe for reading would block until a writer came. A
  // folder leaves ec clear and so gets the fixed text.
  if (!fs::is_regular_file(path, ec)) {
    SetErr(err, "cannot read", path, ec ? ec.message() : "not a regular file");
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetErr(err, "cannot open", path, Errno());
    return false;
  }
  std::string data;
  struct stat st {};
  // The size is only a hint: the loop below reads until read returns 0, so a file that grows
  // meanwhile is still read to its end.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(std::size_t(st.st_size));  // one allocation
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErr(err, "cannot read", path, Errno());
      ::close(fd);
      return false;
    }
    data.append(buf, std::size_t(n));
  }
  ::close(fd);
  out = std::move(data);
  return true;
}

bool WriteAtomic(const std::string& path, std::string_view bytes, std::string* err, bool durable) {
  fs::path target(path);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmp;
  int fd = -1;
  // A game that cleans a shared folder may remove the new file in the moment before it is
  // locked; then it is made again under another name.
  for (int attempt = 0; fd < 0; ++attempt) {
    // Built again on each attempt, because mkostemp overwrites the six X's in place and needs them
    // at the end of the name.
    tmp = path + ".tmp-XXXXXX";
    fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
      SetErr(err, "cannot create a temporary file for", path, Errno());
      return false;
    }
    struct stat st {};
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // A link count of 0 means the name was removed before the lock was taken. Attempts 0 to 2 then
    // start over; the fourth keeps the file it has, which ends the loop and lets the rename report
    // the missing name.
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0 && attempt < 3) {
      ::close(fd);
      fd = -1;
    }
  }
  auto fail = [&](const std::string& what) {
    // Taken first, because unlink and close may change errno.
    const std::string why = Errno();
    ::unlink(tmp.c_str());
    ::close(fd);
    SetErr(err, what, path, why);
    return false;
  };
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write");
    }
    p += n;
    left -= std::size_t(n);
  }
  // Synced before the rename: otherwise a power cut could leave the target name on a file whose
  // bytes never reached the disk.
  if (durable && ::fsync(fd) != 0) return fail("cannot sync");
  // Renamed while still locked: once the lock goes, the temporary name is gone.
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot rename into");
  const bool closed = ::close(fd) == 0;
  if (!durable) return closed;
  // Make the rename itself durable; the file is already in place if this fails.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::string TempFileTarget(std::string_view name) {
  constexpr std::string_view kTmp = ".tmp-";
  constexpr size_t kLetters = 6;  // what mkostemp puts in place of "XXXXXX"
  // The suffix is 5 + 6 = 11 characters, so "save.json.tmp-a1B2c3" (20) is split at 9 and gives
  // "save.json". A name that is nothing but the suffix is refused too, as its target would be
  // empty.
  if (name.size() <= kTmp.size() + kLetters) return {};
  const size_t at = name.size() - kTmp.size() - kLetters;
  if (name.substr(at, kTmp.size()) != kTmp) return {};
  for (char c : name.substr(at + kTmp.size()))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
  return std::string(name.substr(0, at));
}

std::vector<Leftover> RemoveLeftovers(const std::string& folder, const std::function<bool(const std::string&)>& ours) {
  std::vector<Leftover> found;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string(), path = e.path().string();
    const std::string target = TempFileTarget(name);
    if (target.empty() || !ours(target)) continue;
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, which is passed over below, and O_NONBLOCK
    // keeps a pipe of that name from stalling the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT && errno != ELOOP) found.push_back({name, false, "cannot open " + path + ": " + Errno()});
      continue;
    }
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    // The first describes the opened file, the second whatever bears the name now. A writer may
    // have finished between the open and the lock; its rename took the name away, so lstat fails
    // and nothing is unlinked.
    struct stat held {}, named {};
    // Locked by nobody: no writer is at it. It is removed only while the name is still that file.
    if (rc == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::lstat(path.c_str(), &named) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        found.push_back({name, true, {}});
      else
        found.push_back({name, false, "cannot remove " + path + ": " + Errno()});
    }
    ::close(fd);
  }
  return found;
}

bool Remove(const std::string& path, std::string* err) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) {
    SetErr(err, "cannot remove", path, ec.message());
    return false;
  }
  return true;
}

bool CreateDirectories(const std::string& path, std::string* err) {
  std::error_code ec, probe;
  fs::create_directories(path, ec);
  // The folder's presence decides, not the result of creating it, so one that was already there
  // counts as success. The separate probe code keeps the creation error for the message.
  if (fs::is_directory(path, probe)) return true;
  SetErr(err, "cannot create folder", path, ec ? ec.message() : "a file is in the way");
  return false;
}

bool MoveAside(const std::string& path, std::string* dest, std::string* err) {
  for (int n = 1; n < 10000; ++n) {
    const std::string to = path + ".corrupt-" + std::to_string(n);
    std::error_code ec;
    // Links are not followed, so a dangling link counts as taken; rename would replace it. A name
    // whose status cannot be read is passed over as well.
    if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) continue;
    fs::rename(path, to, ec);
    if (ec) {
      SetErr(err, "cannot move", path, ec.message());
      return false;
    }
    if (dest) *dest = to;
    return true;
  }
  SetErr(err, "cannot move", path, "no free name");
  return false;
}

bool KeepAside(const std::string& folder, const std::string& stem, const std::string& ext, std::string_view bytes,
               std::string* path, std::string* err) {
  for (int n = 1; n < 10000; ++n) {
    const std::string to = folder + "/" + stem + ".unreadable-" + std::to_string(n) + ext;
    std::error_code ec;
    if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) {
      std::string kept;
      // The size is compared first to spare reading a file that cannot match. For a folder
      // FileSize gives nullopt, which differs from every size, so the next number is tried.
      if (FileSize(to) != std::uint64_t(bytes.size()) || !ReadAll(to, kept) || kept != bytes) continue;
    } else if (!WriteAtomic(to, bytes, err)) {
      return false;
    }
    if (path) *path = to;
    return true;
  }
  SetErr(err, "cannot keep", folder + "/" + stem + ".unreadable-<n>" + ext, "no free name");
  return false;
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  return std::uint64_t(size);
}

}  // namespace Files
