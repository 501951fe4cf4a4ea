/*
 * Stores and reads back cache files that count for one build of the program. Write lays down mark,
 * version, head length, build id, the caller's head and a checksum, then the body; Open takes the
 * same fields off in the same order and gives up at the first mismatch, so the two must change
 * together. The build id comes from the running program's own ELF notes, and without one neither
 * function touches the disk.
 */
#include "engine/storage/BuildCache.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/storage/Files.h"

namespace BuildCache {

namespace {

// Walks the note segments of the first loaded object. Name and descriptor are each padded to 4
// bytes: after the 12-byte header and the 4-byte name, a 20-byte id starts at byte 16 and the next
// note at byte 36.
std::string ReadBuildId() {
  std::string id;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          const char* at = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
          const char* end = at + ph.p_memsz;
          while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) n;
            std::memcpy(&n, at, sizeof n);
            const char* name = at + sizeof n;
            const char* desc = name + ((n.n_namesz + 3) & ~3u);
            if (desc + n.n_descsz > end) break;
            if (n.n_type == NT_GNU_BUILD_ID && n.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
              static_cast<std::string*>(out)->assign(desc, n.n_descsz);
              return 1;
            }
            at = desc + ((n.n_descsz + 3) & ~3u);
          }
        }
        return 1;  // the program itself comes first; the libraries are not its build
      },
      &id);
  return id;
}

constexpr size_t kMarkSize = 8;

}  // namespace

const std::string& ThisBuild() {
  static const std::string id = ReadBuildId();
  return id;
}

// Each of the four lanes takes one word of every 32-byte block and the tail goes in byte by byte:
// 70 bytes make two blocks and 6 single bytes. Starting from n makes the length count as well.
uint64_t Checksum(const char* p, size_t n) {
  uint64_t h[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
  constexpr uint64_t kPrime = 0x100000001B3ull;
  size_t i = 0;
  for (; i + 32 <= n; i += 32)
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, p + i + 8 * k, 8);
      h[k] = (h[k] ^ w) * kPrime;
    }
  uint64_t all = n;
  for (; i < n; ++i) all = (all ^ uint8_t(p[i])) * kPrime;
  for (uint64_t v : h) all = (all ^ (v >> 29) ^ v) * kPrime;
  return all;
}

std::shared_ptr<File> File::Open(const std::string& path, std::string_view mark, uint32_t version, size_t maxHead) {
  if (path.empty() || ThisBuild().empty() || mark.size() != kMarkSize) return nullptr;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::shared_ptr<File> file(new File(fd, path));  // closes fd on any way out
  struct stat st {};
  std::string head(maxHead, '\0');
  // A failed fstat or pread becomes zero bytes below, so the first Take refuses it like an empty
  // file.
  const ssize_t got = ::fstat(fd, &st) == 0 ? ::pread(fd, head.data(), head.size(), 0) : -1;
  In in(std::string_view(head.data(), size_t(std::max<ssize_t>(got, 0))));
  char magic[kMarkSize];
  uint32_t layout = 0, headSize = 0;
  // headSize comes from the file, so it is bounded before use: at least 8, or the subtraction
  // below would wrap, and at most the bytes really read, which also refuses a head longer than
  // maxHead.
  if (!in.Take(magic) || std::memcmp(magic, mark.data(), kMarkSize) != 0 || !in.Take(layout) || layout != version ||
      !in.Take(headSize) || headSize < sizeof(uint64_t) || headSize > size_t(in.end - head.data()))
    return nullptr;
  uint64_t sum = 0;
  std::memcpy(&sum, head.data() + headSize - sizeof sum, sizeof sum);
  in.end = head.data() + headSize - sizeof sum;
  std::string build;
  if (sum != Checksum(head.data(), headSize - sizeof sum) || !in.Take(build) || build != ThisBuild() ||
      uint64_t(st.st_size) < headSize)
    return nullptr;
  // What lies between the build id and the checksum is the maker's part.
  file->head_.assign(in.at, in.end);
  file->headSize_ = headSize;
  file->bodySize_ = uint64_t(st.st_size) - headSize;
  return file;
}

File::~File() { ::close(fd_); }

bool File::Read(uint64_t at, void* to, size_t n) const {
  // Compared by subtraction, as at + n could wrap: with a body of 100, at 90 and n 20, 20 > 10
  // refuses.
  if (at > bodySize_ || n > bodySize_ - at) return false;
  char* p = static_cast<char*>(to);
  off_t offset = off_t(headSize_ + at);
  while (n > 0) {
    // pread takes its own offset, so threads can share fd_ without moving a common position. It
    // may return less than asked, hence the loop; 0 means the file has become shorter.
    const ssize_t got = ::pread(fd_, p, n, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
    offset += got;
  }
  return true;
}

void File::Remove() const { ::unlink(path_.c_str()); }

bool Write(const std::string& path, std::string_view mark, uint32_t version, std::string_view head,
           std::string_view body) {
  if (path.empty() || ThisBuild().empty() || mark.size() != kMarkSize) return false;
  Out out;
  out.bytes = mark;
  out.Put(version);
  const size_t sizeAt = out.bytes.size();
  out.Put(uint32_t(0));  // the head's length, known at its end
  out.Put(ThisBuild());
  out.bytes += head;
  // With a 20-byte id and a 10-byte head: 16 + 24 + 10 bytes so far, plus 8 for the checksum,
  // gives 58. The length must be patched in before the checksum is taken, which covers it.
  const uint32_t headSize = uint32_t(out.bytes.size() + sizeof(uint64_t));
  std::memcpy(out.bytes.data() + sizeAt, &headSize, sizeof headSize);
  out.Put(Checksum(out.bytes.data(), out.bytes.size()));
  out.bytes.reserve(out.bytes.size() + body.size());
  out.bytes += body;
  return Files::WriteAtomic(path, out.bytes, nullptr, /*durable=*/false);
}

}  // namespace BuildCache
