/*
 * Checks the file helpers and the choice of data and cache folders against real files in a
 * temporary folder. The first fixture lists that folder by name after a call, so a stray or
 * missing file shows up, and failed calls must name the path in their error text. The second
 * fixture changes environment variables of the whole process, so it saves them before a test,
 * restores them afterwards and resets both folder classes at each end. Its tests compare the
 * chosen path, the folder on disk and the captured log lines.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "storage_temp_dir.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.ok()); }
  // Lists only the top level, folders and links included, and not what lies inside a folder.
  std::set<std::string> Names() const {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(dir.path())) n.insert(e.path().filename().string());
    return n;
  }
  TempDir dir;
};

TEST_F(FilesTest, WriteAtomicThenReadAllRoundTrips) {
  const std::string path = dir / "voice.wav";
  // The second text needs its length of 11 given, since a string made from the characters alone
  // would stop at the leading zero byte. The empty text checks that a file of size 0 is still a
  // success.
  const std::string contents[] = {"hello", std::string("\0\x01\xFF binary\0", 11), "", std::string(300000, 'q')};
  for (const std::string& bytes : contents) {
    std::string err;
    ASSERT_TRUE(Files::WriteAtomic(path, bytes, &err)) << err;
    // Old contents that must be replaced: appending to them, or leaving them alone for an empty
    // file, would show in the comparison.
    std::string back = "stale";
    ASSERT_TRUE(Files::ReadAll(path, back, &err)) << err;
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(Files::FileSize(path), std::optional<std::uint64_t>(bytes.size()));
    EXPECT_EQ(Names(), std::set<std::string>{"voice.wav"}) << "no temporary file is left";
  }
}

// The two paths fail for different reasons: one has no parent folder, the other is a folder that a
// file cannot replace. In neither case may a temporary file stay, the missing folder appear or the
// file inside the existing folder be lost.
TEST_F(FilesTest, FailedWriteLeavesNothingBehind) {
  ASSERT_TRUE(Files::CreateDirectories(dir / "folder"));
  ASSERT_TRUE(Files::WriteAtomic(dir / "folder/inside", "keep"));
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"missing folder", dir / "missing/file"},
      {"target is a folder", dir / "folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_FALSE(Files::WriteAtomic(c.path, "bytes", &err));
    EXPECT_NE(err.find(c.path), std::string::npos) << err;
    EXPECT_EQ(Names(), std::set<std::string>{"folder"});
    // The error text is optional, so a failure with a null pointer just returns false.
    EXPECT_FALSE(Files::WriteAtomic(c.path, "bytes", nullptr));
  }
  std::string kept;
  ASSERT_TRUE(Files::ReadAll(dir / "folder/inside", kept));
  EXPECT_EQ(kept, "keep");
}

TEST_F(FilesTest, ReadAllFailsOnWhatIsNotAFile) {
  ASSERT_TRUE(Files::CreateDirectories(dir / "sub"));
  for (const std::string& path : {dir / "missing", dir / "sub"}) {
    SCOPED_TRACE(path);
    // A failed read must leave the caller's string as it was, so a default placed there beforehand
    // survives.
    std::string out = "unchanged", err;
    EXPECT_FALSE(Files::ReadAll(path, out, &err));
    EXPECT_EQ(out, "unchanged");
    EXPECT_NE(err.find(path), std::string::npos) << err;
  }
}

TEST_F(FilesTest, ExistsAndFileSizeOnlyForRegularFiles) {
  ASSERT_TRUE(Files::WriteAtomic(dir / "f", "12345"));
  ASSERT_TRUE(Files::CreateDirectories(dir / "d"));
  // A link to a regular file counts as the file it points to. RemoveLeftovers, by contrast, leaves
  // links alone.
  fs::create_symlink(dir / "f", dir / "link");
  EXPECT_TRUE(Files::Exists(dir / "f"));
  EXPECT_TRUE(Files::Exists(dir / "link"));
  EXPECT_FALSE(Files::Exists(dir / "d"));
  EXPECT_FALSE(Files::Exists(dir / "missing"));
  EXPECT_EQ(Files::FileSize(dir / "f"), std::optional<std::uint64_t>(5));
  // No value rather than 0, because 0 is the size of an empty file.
  EXPECT_FALSE(Files::FileSize(dir / "d").has_value());
  EXPECT_FALSE(Files::FileSize(dir / "missing").has_value());
}

TEST_F(FilesTest, RemoveAndCreateDirectories) {
  ASSERT_TRUE(Files::WriteAtomic(dir / "f", "x"));
  EXPECT_TRUE(Files::Remove(dir / "f"));
  EXPECT_FALSE(fs::exists(dir / "f"));
  EXPECT_TRUE(Files::Remove(dir / "f")) << "already gone";

  std::string err;
  EXPECT_TRUE(Files::CreateDirectories(dir / "a/b/c", &err)) << err;
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(Files::CreateDirectories(dir / "a/b/c")) << "already there";

  EXPECT_FALSE(Files::Remove(dir / "a", &err)) << "a folder with contents stays";
  EXPECT_NE(err.find(dir / "a"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));

  ASSERT_TRUE(Files::WriteAtomic(dir / "file", "x"));
  // A regular file blocks the path both as its last part and as a parent. A name that is already
  // taken counts as success only if it is a folder.
  for (const std::string& blocked : {dir / "file", dir / "file/below"}) {
    err.clear();
    EXPECT_FALSE(Files::CreateDirectories(blocked, &err)) << blocked;
    EXPECT_NE(err.find(blocked), std::string::npos) << err;
  }
}

// A temporary name is the target's name, then ".tmp-" and exactly six letters or digits. The last
// such ending counts, so a.tmp-b.tmp-000000 belongs to a.tmp-b. An empty result means the name is
// not that of a temporary file.
TEST_F(FilesTest, TheTemporaryFileOfAWriteIsKnownByItsName) {
  const struct {
    const char* name;
    const char* target;
  } cases[] = {
      {"consent.json.tmp-Ab12Cd", "consent.json"},
      {"a.tmp-b.tmp-000000", "a.tmp-b"},
      {".tmp-Ab12Cd", ""},          // no name before it
      {"consent.json.tmp-Ab12C", ""},  // five letters
      {"consent.json.tmp-Ab12Cde", ""},
      {"consent.json.tmp-Ab_2Cd", ""},
      {"consent.json", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Files::TempFileTarget(c.name), c.target) << c.name;
}

// Temporary files left by killed writers are removed; one a writer holds locked (it is being
// written, by another game sharing the folder say), or of a name the caller does not claim, stays.
TEST_F(FilesTest, LeftoversOfKilledWritesAreRemovedAndWritesUnderWayStay) {
  // No lock remains once WriteAtomic has returned, so a file made under a temporary name looks
  // like one whose writer was killed.
  auto make = [&](const std::string& name) { ASSERT_TRUE(Files::WriteAtomic(dir / name, "partial")); };
  for (const char* name : {"sounds.cache.tmp-Ab12Cd", "sounds.cache.tmp-Zz99Yy", "sounds.cache.tmp-LiVe00",
                           "other.tmp-Ab12Cd", "sounds.cache.tmp-toolong", "sounds.cache"})
    make(name);
  // This name and the link's have the right form, but a folder and a link are not regular files
  // and have to stay.
  ASSERT_TRUE(Files::CreateDirectories(dir / "sounds.cache.tmp-F0lder"));
  fs::create_symlink(dir / "sounds.cache", dir / "sounds.cache.tmp-L1nked");
  // A writer at work holds its file locked.
  const int writer = ::open((dir / "sounds.cache.tmp-LiVe00").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // A flock lock belongs to the open file and not to the process, so this descriptor can play the
  // other program from within the same test. Closing it further down releases the lock.
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  // The caller is asked about the target's name and not the temporary one, so claiming
  // sounds.cache covers its temporary files whatever their six letters, while other.tmp-Ab12Cd is
  // refused.
  auto left = Files::RemoveLeftovers(dir.path(), [](const std::string& n) { return n == "sounds.cache"; });
  std::set<std::string> removed;
  for (const auto& l : left) {
    EXPECT_TRUE(l.removed) << l.name << ": " << l.error;
    removed.insert(l.name);
  }
  EXPECT_EQ(removed, (std::set<std::string>{"sounds.cache.tmp-Ab12Cd", "sounds.cache.tmp-Zz99Yy"}));
  EXPECT_EQ(Names(), (std::set<std::string>{"sounds.cache.tmp-LiVe00", "other.tmp-Ab12Cd", "sounds.cache.tmp-toolong",
                                            "sounds.cache", "sounds.cache.tmp-F0lder", "sounds.cache.tmp-L1nked"}));
  // Once the writer is gone, its file is a leftover too.
  ::close(writer);
  left = Files::RemoveLeftovers(dir.path(), [](const std::string& n) { return n == "sounds.cache"; });
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].name, "sounds.cache.tmp-LiVe00");
  EXPECT_FALSE(fs::exists(dir / "sounds.cache.tmp-LiVe00"));
  EXPECT_TRUE(Files::RemoveLeftovers(dir / "missing", [](const std::string&) { return true; }).empty());
}

// Sets or clears environment variables for one test and puts them back afterwards.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      // The value is copied, since a later setenv may invalidate what getenv returned. The flag
      // keeps a variable that was not set apart from an empty one, so TearDown can unset the first
      // and restore the second.
      const char* v = ::getenv(name);
      saved_.push_back({name, v != nullptr, v ? v : ""});
    }
    DataFolder::Reset();
    CacheFolder::Reset();
  }
  void TearDown() override {
    for (const auto& s : saved_) {
      if (s.set) ::setenv(s.name, s.value.c_str(), 1);
      else ::unsetenv(s.name);
    }
    DataFolder::Reset();
    CacheFolder::Reset();
  }
  static void Env(const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  TempDir dir;

 private:
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST_F(DataFolderTest, ChoosesOverrideThenXdgThenHome) {
  const std::string home = dir / "home";
  const std::string xdg = dir / "xdg";
  const std::string over = dir / "given";
  const struct {
    const char* name;
    const char* override;
    const char* xdg;
    std::string expected;
  } cases[] = {
      {"override wins", over.c_str(), xdg.c_str(), over},
      {"absolute XDG_DATA_HOME", nullptr, xdg.c_str(), xdg + "/voicepets"},
      {"relative XDG_DATA_HOME is ignored", nullptr, "relative/data", home + "/.local/share/voicepets"},
      {"empty XDG_DATA_HOME is ignored", nullptr, "", home + "/.local/share/voicepets"},
      {"no XDG_DATA_HOME", nullptr, nullptr, home + "/.local/share/voicepets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset drops the override of the case before, which would otherwise win here too.
    DataFolder::Reset();
    Env("HOME", home.c_str());
    Env("XDG_DATA_HOME", c.xdg);
    if (c.override) DataFolder::SetOverride(c.override);
    EXPECT_EQ(DataFolder::Path(), c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected)) << "created with its parents";
  }
  // The loop ended on the home folder and there is no Reset here, so setting an override, even an
  // empty one, has to be enough for the next Path() to choose afresh.
  DataFolder::SetOverride("");
  Env("XDG_DATA_HOME", xdg.c_str());
  EXPECT_EQ(DataFolder::Path(), xdg + "/voicepets") << "an empty override is none";
}

TEST_F(DataFolderTest, FolderThatCannotBeMadeIsLoggedOnce) {
  ASSERT_TRUE(Files::WriteAtomic(dir / "file", "x"));
  const std::string blocked = dir / "file/data";
  // The parent of this path is a regular file, so the folder cannot be made. The path is returned
  // all the same, whereas the cache folder answers with an empty text in such a case.
  DataFolder::SetOverride(blocked);
  // Has to exist before the first Path() call, the one that logs.
  LogCapture log;
  EXPECT_EQ(DataFolder::Path(), blocked);
  EXPECT_EQ(DataFolder::Path(), blocked);
  EXPECT_EQ(log.Count(blocked), 1);
  EXPECT_EQ(log.lines().at(0).level, LogLevel::Error);
}

// The cache folder is chosen as the data folder is, from the cache's own variable and folder;
// where none can be made nothing is cached, and the log says so once.
TEST_F(DataFolderTest, TheCacheFolderIsTheOverrideThenXdgThenHomeOrNone) {
  const std::string home = dir / "home", xdg = dir / "xdg", over = dir / "given", file = dir / "file";
  ASSERT_TRUE(Files::WriteAtomic(file, "x"));
  // In the last case XDG_CACHE_HOME is a regular file, so no folder can be made below it. The
  // result is empty: there is no falling back to the home folder, although that one is usable.
  const struct {
    const char* name;
    const char* override;
    const char* xdg;
    const char* home;
    std::string expected;
  } cases[] = {
      {"override wins", over.c_str(), xdg.c_str(), home.c_str(), over},
      {"absolute XDG_CACHE_HOME", nullptr, xdg.c_str(), home.c_str(), xdg + "/voicepets"},
      {"relative XDG_CACHE_HOME is ignored", nullptr, "relative", home.c_str(), home + "/.cache/voicepets"},
      {"no XDG_CACHE_HOME", nullptr, nullptr, home.c_str(), home + "/.cache/voicepets"},
      {"a file in the way", nullptr, file.c_str(), home.c_str(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CacheFolder::Reset();
    Env("HOME", c.home);
    Env("XDG_CACHE_HOME", c.xdg);
    if (c.override) CacheFolder::SetOverride(c.override);
    LogCapture log;
    EXPECT_EQ(CacheFolder::Path(), c.expected);
    // The second call must repeat the answer without a second log line, also when the answer is
    // that there is no folder.
    EXPECT_EQ(CacheFolder::Path(), c.expected);
    if (c.expected.empty()) {
      EXPECT_EQ(log.Count("nothing is cached"), 1);
    } else {
      EXPECT_TRUE(fs::is_directory(c.expected)) << "created with its parents";
      EXPECT_TRUE(log.lines().empty());
    }
  }
}

}  // namespace
