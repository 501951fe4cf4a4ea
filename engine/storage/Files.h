#pragma once
// Small file helpers. None of them throws; failures come back as false / nullopt and, where an
// err pointer is taken and given, a message naming the path.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Files {
// True when path names a regular file (or a link to one).
bool Exists(const std::string& path);
// Reads the whole file into out; on failure out is left unchanged.
bool ReadAll(const std::string& path, std::string& out, std::string* err = nullptr);
// Replaces the file with bytes so that readers see either the old or the new content: writes
// a temporary file in the same folder ("<name>.tmp-" and six letters or digits), syncs it,
// renames it into place and syncs the folder. The temporary file is removed on any failure, and
// is held locked (flock) for as long as it exists, so that RemoveLeftovers can tell one being
// written from one left by a writer that was killed. New files are readable by the owner only.
// With durable false nothing is synced: a crash soon after may leave the file with any content,
// which suits a cache that checks what it reads.
bool WriteAtomic(const std::string& path, std::string_view bytes, std::string* err = nullptr, bool durable = true);
// The file name that a temporary file of WriteAtomic named `name` was to become; empty when
// `name` is no such temporary file.
std::string TempFileTarget(std::string_view name);
// A temporary file of WriteAtomic found by RemoveLeftovers: its name, and whether it was
// removed (else the reason is in error).
struct Leftover {
  std::string name;
  bool removed = false;
  std::string error;
};
// Removes the temporary files of WriteAtomic in `folder` whose target name `ours` accepts and
// whose writer is gone (a killed one, say): one that a writer holds locked is being written and
// stays. Each one found is in the list.
std::vector<Leftover> RemoveLeftovers(const std::string& folder, const std::function<bool(const std::string&)>& ours);
// Removes a file or empty folder. True when nothing is left at path (also when nothing was there).
bool Remove(const std::string& path, std::string* err = nullptr);
// Creates the folder and its parents. True when it exists as a folder afterwards.
bool CreateDirectories(const std::string& path, std::string* err = nullptr);
// Moves a damaged file out of the way to "<path>.corrupt-<n>" with the first free n; nothing is
// overwritten. The new path goes to *dest.
bool MoveAside(const std::string& path, std::string* dest, std::string* err = nullptr);
// Keeps bytes that cannot be used (a stored value that cannot be read) in a file of their own
// beside the rest, "<folder>/<stem>.unreadable-<n><ext>" with the first free n, so nothing that
// replaces them later loses them. A file of that name that already holds the same bytes (kept by
// an earlier start that changed nothing since) is used instead of a new one. The file's path
// goes to *path; false, with *err, when they cannot be written.
bool KeepAside(const std::string& folder, const std::string& stem, const std::string& ext, std::string_view bytes,
               std::string* path, std::string* err = nullptr);
// Size in bytes of a regular file, or nullopt.
std::optional<std::uint64_t> FileSize(const std::string& path);
}  // namespace Files
