#include <stdlib.h>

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
  std::set<std::string> Names() const {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(dir.path())) n.insert(e.path().filename().string());
    return n;
  }
  TempDir dir;
};

TEST_F(FilesTest, WriteAtomicThenReadAllRoundTrips) {
  const std::string path = dir / "voice.wav";
  const std::string contents[] = {"hello", std::string("\0\x01\xFF binary\0", 11), "", std::string(300000, 'q')};
  for (const std::string& bytes : contents) {
    std::string err;
    ASSERT_TRUE(Files::WriteAtomic(path, bytes, &err)) << err;
    std::string back = "stale";
    ASSERT_TRUE(Files::ReadAll(path, back, &err)) << err;
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(Files::FileSize(path), std::optional<std::uint64_t>(bytes.size()));
    EXPECT_EQ(Names(), std::set<std::string>{"voice.wav"}) << "no temporary file is left";
  }
}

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
    std::string out = "unchanged", err;
    EXPECT_FALSE(Files::ReadAll(path, out, &err));
    EXPECT_EQ(out, "unchanged");
    EXPECT_NE(err.find(path), std::string::npos) << err;
  }
}

TEST_F(FilesTest, ExistsAndFileSizeOnlyForRegularFiles) {
  ASSERT_TRUE(Files::WriteAtomic(dir / "f", "12345"));
  ASSERT_TRUE(Files::CreateDirectories(dir / "d"));
  fs::create_symlink(dir / "f", dir / "link");
  EXPECT_TRUE(Files::Exists(dir / "f"));
  EXPECT_TRUE(Files::Exists(dir / "link"));
  EXPECT_FALSE(Files::Exists(dir / "d"));
  EXPECT_FALSE(Files::Exists(dir / "missing"));
  EXPECT_EQ(Files::FileSize(dir / "f"), std::optional<std::uint64_t>(5));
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
  for (const std::string& blocked : {dir / "file", dir / "file/below"}) {
    err.clear();
    EXPECT_FALSE(Files::CreateDirectories(blocked, &err)) << blocked;
    EXPECT_NE(err.find(blocked), std::string::npos) << err;
  }
}

// Sets or clears environment variables for one test and puts them back afterwards.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
      const char* v = ::getenv(name);
      saved_.push_back({name, v != nullptr, v ? v : ""});
    }
    DataFolder::Reset();
  }
  void TearDown() override {
    for (const auto& s : saved_) {
      if (s.set) ::setenv(s.name, s.value.c_str(), 1);
      else ::unsetenv(s.name);
    }
    DataFolder::Reset();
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
    DataFolder::Reset();
    Env("HOME", home.c_str());
    Env("XDG_DATA_HOME", c.xdg);
    if (c.override) DataFolder::SetOverride(c.override);
    EXPECT_EQ(DataFolder::Path(), c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected)) << "created with its parents";
  }
  DataFolder::SetOverride("");
  Env("XDG_DATA_HOME", xdg.c_str());
  EXPECT_EQ(DataFolder::Path(), xdg + "/voicepets") << "an empty override is none";
}

TEST_F(DataFolderTest, FolderThatCannotBeMadeIsLoggedOnce) {
  ASSERT_TRUE(Files::WriteAtomic(dir / "file", "x"));
  const std::string blocked = dir / "file/data";
  DataFolder::SetOverride(blocked);
  LogCapture log;
  EXPECT_EQ(DataFolder::Path(), blocked);
  EXPECT_EQ(DataFolder::Path(), blocked);
  EXPECT_EQ(log.Count(blocked), 1);
  EXPECT_EQ(log.lines().at(0).level, LogLevel::Error);
}

}  // namespace
