// The remote configuration as a player's start-up sees it: the real program, a document in a
// file or served on 127.0.0.1, the cache in the data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "engine/storage/Files.h"
#include "support/LoopbackHttpServer.h"
#include "support/Run.h"

namespace {

const std::string kDocument = R"({"someKey":"from the remote document","bannerad":false})";

// Hands the path back so that a call can stand where the path is needed. The temporary stream
// closes at the end of its statement, so the text is on disk before a program is started on it.
std::string WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  return path;
}

RunResult Start(const std::string& data, const std::string& scenario, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--headless", "--data-dir", data, "--script", Scenario(scenario)};
  args.insert(args.end(), more.begin(), more.end());
  return RunProgram(args);
}

// The result of the read is ignored: a folder without a cache is expected to give empty text,
// which the tests compare against.
std::string CacheOf(const std::string& data) {
  std::string text;
  Files::ReadAll(data + "/remote-config.json", text);
  return text;
}

// The order of the runs matters: the online run leaves the cache that the offline run on the same
// folder depends on. The third run gets the same document setting but an empty folder, so offline
// it has only the defaults and must not create a cache.
TEST(RemoteConfigScenario, OnlineThenOfflineOnTheSameFolderThenAFreshFolder) {
  TempDir data, source;
  const std::string file = WriteFile(source.path + "/remote.json", kDocument);

  auto online = Start(data.path, "remote_config_online.scn", {"--remote-config", file});
  EXPECT_EQ(online.status, 0) << online.err;
  EXPECT_EQ(CacheOf(data.path), kDocument);

  auto offline = Start(data.path, "remote_config_cached.scn", {"--remote-config", file, "--offline"});
  EXPECT_EQ(offline.status, 0) << offline.err;

  TempDir fresh;
  auto defaults = Start(fresh.path, "remote_config_defaults.scn", {"--remote-config", file, "--offline"});
  EXPECT_EQ(defaults.status, 0) << defaults.err;
  EXPECT_EQ(CacheOf(fresh.path), "");
}

// The plan makes the start-up of the online services fail once, and the script then checks that
// the document was fetched all the same.
TEST(RemoteConfigScenario, AFailedOnlineStartUpStillFetches) {
  TempDir data;
  const std::string file = WriteFile(data.path + "/remote.json", kDocument);
  const std::string plan = WriteFile(data.path + "/plan.json",
                                     R"({"online":{"init":{"queue":["fail \"no route to the services\""]}}})");
  auto r = Start(data.path, "remote_config_init_fails.scn", {"--remote-config", file, "--services", plan});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(RemoteConfigScenario, ADocumentServedOnTheLoopbackAddress) {
  LoopbackHttpServer::IgnoreProxies();
  // 80 KiB of filler plus 14 characters of JSON is 81934 bytes, over the limit of 65536, while the
  // document stays well formed, so only its length can get it refused.
  const std::string big = "{\"someKey\":\"" + std::string(80 * 1024, 'x') + "\"}";
  struct Case {
    const char* name;
    LoopbackHttpServer::Answer answer;
    const char* scenario;
    const char* failure;  // "" when the document is taken
  } cases[] = {
      {"good", {200, kDocument}, "remote_config_online.scn", ""},
      {"server error", {500, kDocument}, "remote_config_defaults.scn", "failed: HTTP status 500"},
      {"oversized", {200, big}, "remote_config_defaults.scn", "failed: the answer is longer than 64 KiB"},
      {"hanging", {200, kDocument, /*hang=*/true}, "remote_config_defaults.scn", "failed: no answer within 5 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    LoopbackHttpServer server(c.answer);
    const auto start = std::chrono::steady_clock::now();
    auto r = Start(data.path, c.scenario, {"--remote-config", server.url()});
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GE(server.requests(), 1);
    // Leaves ten seconds above the 5 s limit of the hanging case for the program to start, play
    // its script and end.
    EXPECT_LT(took, 15.0);
    // For the good case the failure is empty text, which is found at position 0 of any log, so
    // this line checks only the failing cases.
    EXPECT_NE(r.err.find(c.failure), std::string::npos) << r.err;
    // The first character of the failure picks the expectation: a taken document is cached word
    // for word, a refused one leaves no cache behind.
    EXPECT_EQ(CacheOf(data.path), *c.failure ? "" : kDocument);
  }
}

}  // namespace
