#pragma once
// A cache file tied to the build of the program that wrote it: something slow to make (the
// game's sounds, say) kept for the next start. A file written by another build, damaged, or not
// such a file at all reads as none, and its maker makes the contents again and writes it anew.
//
// The file: a head, then the body. The head is an 8-byte mark naming what the file holds, the
// version of the maker's layout, the head's whole length, this build's id (a 4-byte length and
// its bytes), the maker's own part of the head, and the checksum of all of the head before it;
// numbers are 4 bytes, the checksum 8. Numbers are in the machine's own byte order: the file is
// made and read on one machine by one build. The body is the maker's, read in pieces when they
// are needed (the maker keeps their checksums in its part of the head).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace BuildCache {

// The id the linker gave this build of the program; empty when it has none (then nothing is
// cached, as no file could be told from one of another build).
const std::string& ThisBuild();

// A quick checksum (four running products over 8-byte words): a few megabytes take little time.
uint64_t Checksum(const char* p, size_t n);

// Numbers and texts (a 4-byte length and the bytes) laid one after another, as a head holds
// them, and taken off again.
struct Out {
  std::string bytes;
  template <class T>
  void Put(const T& v) {
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void Put(std::string_view s) {
    Put(uint32_t(s.size()));
    bytes += s;
  }
  void Put(const std::string& s) { Put(std::string_view(s)); }
};
struct In {
  const char* at;
  const char* end;
  explicit In(std::string_view s) : at(s.data()), end(s.data() + s.size()) {}
  bool Done() const { return at == end; }
  template <class T>
  bool Take(T& v) {
    if (at > end || size_t(end - at) < sizeof v) return false;
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
    return true;
  }
  bool Take(std::string& s) {
    uint32_t n = 0;
    if (!Take(n) || size_t(end - at) < n) return false;
    s.assign(at, n);
    at += n;
    return true;
  }
};

class File {
 public:
  // The file at path when its head is whole, carries `mark` (8 bytes) and `version`, was written
  // by this build and is no longer than maxHead; nullptr otherwise (also for no file at all).
  static std::shared_ptr<File> Open(const std::string& path, std::string_view mark, uint32_t version,
                                    size_t maxHead = 64 * 1024);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  std::string_view head() const { return head_; }  // the maker's part
  uint64_t bodySize() const { return bodySize_; }
  // Reads n bytes of the body from `at`; false when the file no longer has them. Any thread.
  bool Read(uint64_t at, void* to, size_t n) const;
  // Removes the file (its body turned out damaged), so the next start writes it anew.
  void Remove() const;

 private:
  File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
  std::string head_;
  uint64_t headSize_ = 0, bodySize_ = 0;
};

// Writes the file at path as above, not synced: a crash soon after may leave any content, which
// the checks on reading find out. False when it cannot be written (then nothing is left there
// that was not before).
bool Write(const std::string& path, std::string_view mark, uint32_t version, std::string_view head,
           std::string_view body);

}  // namespace BuildCache
