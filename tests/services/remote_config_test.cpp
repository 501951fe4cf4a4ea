#include "services/online/RemoteConfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/device/Application.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Files.h"
#include "services/core/Plan.h"
#include "support/LoopbackHttpServer.h"
#include "support/Run.h"
#include "support/World.h"

namespace {

using online::ConfigOrigin;
using online::RemoteConfigService;

struct Empty {};

class RemoteConfigTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    LoopbackHttpServer::IgnoreProxies();
    DataFolder::SetOverride(data.path);
    Application::SetOnline(true);
    services::Plan::Get().Clear();
    Service().SetSource("");
  }
  void TearDown() override {
    Service().SetSource("");
    services::Plan::Get().Clear();
    Application::SetOnline(true);
    WorldTest::TearDown();
    DataFolder::Reset();
  }
  static RemoteConfigService& Service() { return RemoteConfigService::Instance(); }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = data.path + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  std::string Cache() const {
    std::string text;
    Files::ReadAll(RemoteConfigService::CachePath(), text);
    return text;
  }
  // Asks for a fetch and steps frames until it completes (or `seconds` have passed).
  std::vector<ConfigOrigin> FetchNow(double seconds = 1.5) {
    std::vector<ConfigOrigin> got;
    auto token = Service().FetchCompleted.Add([&](const online::ConfigResponse& r) { got.push_back(r.requestOrigin); });
    Service().FetchConfigs(Empty{}, Empty{});
    for (double end = Time::realtimeSinceStartup + seconds; got.empty() && Time::realtimeSinceStartup < end;) Frame();
    Service().FetchCompleted.Remove(token);
    return got;
  }

  TempDir data;
  LogCapture log;
};

TEST_F(RemoteConfigTest, AGoodFileIsTheRemoteConfigurationAndIsCached) {
  const std::string doc = R"({"bannerad":false,"ingameadTime":45.5,"rateUsLink":"https://example.test/rate",)"
                          R"("note":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{"})";
  Service().SetSource(Write("remote.json", doc));
  EXPECT_EQ(FetchNow(), std::vector{ConfigOrigin::Remote});
  const auto& c = Service().appConfig();
  EXPECT_FALSE(c.GetBool("bannerad", true));
  EXPECT_FLOAT_EQ(c.GetFloat("ingameadTime", 0), 45.5f);
  EXPECT_EQ(c.GetString("rateUsLink", ""), "https://example.test/rate");
  EXPECT_TRUE(c.GetBool("missing", true));
  EXPECT_EQ(Cache(), doc);
  EXPECT_TRUE(log.Contains("[remote-config] saved to the cache " + RemoteConfigService::CachePath()));
  EXPECT_TRUE(log.Contains("[remote-config] fetch completed, origin remote: values from " + Service().source()));
}

TEST_F(RemoteConfigTest, TheAnswerComesInALaterFrameNeverInsideTheRequest) {
  Service().SetSource(Write("remote.json", "{}"));
  int answers = 0;
  Service().FetchCompleted.Add([&](const online::ConfigResponse&) { ++answers; });
  Service().FetchConfigs(Empty{}, Empty{});
  Service().FetchConfigs(Empty{}, Empty{});  // joins the first
  EXPECT_EQ(answers, 0);
  Seconds(1.1);
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(log.Contains("[remote-config] a fetch is under way; this request joins it"));
}

TEST_F(RemoteConfigTest, OfflineOrOnAFailedFetchTheCacheServesElseTheDefaults) {
  const std::string good = R"({"mediumad":false})";
  const std::string big = "{}" + std::string(64 * 1024, ' ');
  const std::string deep = "{\"a\":" + std::string(30000, '[') + std::string(30000, ']') + "}";
  struct Case {
    const char* name;
    bool online;
    const char* source;  // written to a file unless it starts with '!' (then: that path)
    const char* warning; // part of the failure line; "" for none
  } cases[] = {
      {"offline", false, R"({"mediumad":true})", ""},
      {"not JSON", true, "{mediumad:", "fetch from"},
      {"an array", true, "[1,2]", "not a JSON object"},
      {"a number", true, "7", "not a JSON object"},
      {"no such file", true, "!/nonexistent/remote.json", "No such file or directory"},
      {"a folder", true, "!/tmp", "not a regular file"},
      {"a device", true, "!/dev/zero", "not a regular file"},
      {"oversized", true, big.c_str(), "failed: longer than 64 KiB"},
      {"deeply nested", true, deep.c_str(), "failed: it nests deeper than 32 levels"},
  };
  for (bool cached : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (cached ? ", cached" : ", no cache"));
      Files::Remove(RemoteConfigService::CachePath());
      if (cached) Files::WriteAtomic(RemoteConfigService::CachePath(), good);
      Service().Reset();
      log.Clear();
      Application::SetOnline(c.online);
      Service().SetSource(c.source[0] == '!' ? std::string(c.source + 1) : Write("remote.json", c.source));
      EXPECT_EQ(FetchNow(), std::vector{cached ? ConfigOrigin::Cached : ConfigOrigin::Default});
      EXPECT_EQ(Service().appConfig().GetBool("mediumad", true), !cached);
      if (*c.warning) {
        EXPECT_TRUE(log.Contains(c.warning));
      }
      EXPECT_TRUE(log.Contains(cached ? "origin cached: values from the cache" : "origin default: no usable cache"));
      EXPECT_EQ(Cache(), cached ? good : "");  // a failure never replaces the last good document
    }
  }
}

TEST_F(RemoteConfigTest, ADamagedCacheIsMovedAsideAndNeverTrusted) {
  const std::string big = "{\"k\":\"" + std::string(70 * 1024, 'x') + "\"}";
  for (const std::string& damaged : {std::string("{\"mediumad\":fal"), std::string("[]"), std::string("null"), big}) {
    SCOPED_TRACE(damaged.substr(0, 20));
    Service().Reset();
    std::filesystem::remove_all(data.path);
    std::filesystem::create_directories(data.path);
    Files::WriteAtomic(RemoteConfigService::CachePath(), damaged);
    Application::SetOnline(false);
    EXPECT_EQ(FetchNow(), std::vector{ConfigOrigin::Default});
    EXPECT_TRUE(Service().appConfig().GetBool("mediumad", true));
    EXPECT_FALSE(Files::Exists(RemoteConfigService::CachePath()));
    std::string moved;
    Files::ReadAll(RemoteConfigService::CachePath() + ".corrupt-1", moved);
    EXPECT_EQ(moved, damaged);
    EXPECT_TRUE(log.Contains("is damaged"));
  }
}

TEST_F(RemoteConfigTest, AValueOfTheWrongTypeReadsAsTheFallbackWithAWarning) {
  Service().SetSource(Write("remote.json", R"({"b":"true","n":1,"f":"30","big":1e39,"s":5,"nul":null,"ok":false,"fl":2})"));
  ASSERT_EQ(FetchNow(), std::vector{ConfigOrigin::Remote});
  const auto& c = Service().appConfig();
  log.Clear();
  EXPECT_TRUE(c.GetBool("b", true));
  EXPECT_TRUE(c.GetBool("n", true));
  EXPECT_TRUE(c.GetBool("nul", true));
  EXPECT_FLOAT_EQ(c.GetFloat("f", 60), 60);
  EXPECT_FLOAT_EQ(c.GetFloat("big", 60), 60);
  EXPECT_EQ(c.GetString("s", "x"), "x");
  EXPECT_EQ(log.Count("[remote-config]"), 6);
  EXPECT_TRUE(log.Contains("[remote-config] \"b\" is a string, not true or false; using True"));
  EXPECT_TRUE(log.Contains("[remote-config] \"big\" is a number, not a number within the float range; using 60"));
  log.Clear();
  EXPECT_FALSE(c.GetBool("ok", true));
  EXPECT_FLOAT_EQ(c.GetFloat("fl", 0), 2);
  EXPECT_TRUE(c.GetBool("absent", true));
  EXPECT_EQ(log.Count("[remote-config]"), 0);
}

TEST_F(RemoteConfigTest, ThePlanHoldsTheAnswerBackSilencesItOrFailsTheFetch) {
  Service().SetSource(Write("remote.json", R"({"bannerad":false})"));
  std::string err;
  ASSERT_TRUE(services::Plan::Get().LoadText(R"({"remote-config":{"fetch":{"queue":["fill 2","silent","fail \"down\""]}}})", &err)) << err;
  EXPECT_TRUE(FetchNow(1.5).empty());
  Seconds(0.6);
  EXPECT_EQ(Service().appConfig().GetBool("bannerad", true), false);

  Service().Reset();
  EXPECT_TRUE(FetchNow(3).empty());
  EXPECT_TRUE(log.Contains("[remote-config] no answer (plan: silent)"));

  Service().Reset();
  EXPECT_EQ(FetchNow(), std::vector{ConfigOrigin::Cached});
  EXPECT_TRUE(log.Contains("failed: down"));
}

TEST_F(RemoteConfigTest, ThePlansOnlineSectionsTakeOnlyTheirOwnSettings) {
  struct Case {
    const char* plan;
    const char* error;  // "" when the plan is taken
  } cases[] = {
      {R"({"remote-config":{"delay":1.5,"fetch":{"queue":["silent"],"delay":0}}})", ""},
      {R"({"online":{"init":{"default":"fail \"down\""}},"remote-config":{"default":"late 3"}})", ""},
      {R"({"remote-config":{"fech":{"queue":["silent"]}}})", "remote-config.fech: not a setting"},
      {R"({"online":{"delay":-1}})", "online: \"delay\" takes a number of seconds"},
      {R"({"online":{"init":{"delay":"soon"}}})", "online: \"delay\" takes a number of seconds"},
      {R"({"online":{"init":{"queue":["maybe"]}}})", "online.init.queue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    std::string err;
    EXPECT_EQ(services::Plan::Get().LoadText(c.plan, &err), !*c.error);
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

// A served document, fetched the way the game fetches it.
TEST_F(RemoteConfigTest, AnAddressIsFetchedOffTheMainThreadWithinItsLimits) {
  const std::string good = R"({"interstitialad":false})";
  struct Case {
    const char* name;
    LoopbackHttpServer::Answer answer;
    ConfigOrigin origin;
    const char* line;
  } cases[] = {
      {"good", {200, good}, ConfigOrigin::Remote, "fetched 24 bytes from http://127.0.0.1"},
      {"server error", {500, good}, ConfigOrigin::Default, "failed: HTTP status 500"},
      {"oversized", {200, std::string(65 * 1024 + 1, ' ')}, ConfigOrigin::Default, "failed: the answer is longer than 64 KiB"},
      {"not an object", {200, "\"text\""}, ConfigOrigin::Default, "failed: not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Files::Remove(RemoteConfigService::CachePath());
    Service().Reset();
    LoopbackHttpServer server(c.answer);
    Service().SetSource(server.url());
    EXPECT_EQ(FetchNow(), std::vector{c.origin});
    EXPECT_TRUE(log.Contains(c.line));
    EXPECT_EQ(Service().appConfig().GetBool("interstitialad", true), c.origin != ConfigOrigin::Remote);
    EXPECT_EQ(Cache(), c.origin == ConfigOrigin::Remote ? good : "");
  }
}

TEST_F(RemoteConfigTest, OnlyWebAddressesAreFetched) {
  Service().SetSource("ftp://127.0.0.1/remote.json");
  EXPECT_EQ(FetchNow(), std::vector{ConfigOrigin::Default});
  EXPECT_TRUE(log.Contains("failed: only http and https addresses can be fetched"));
}

TEST_F(RemoteConfigTest, AResetDuringAFetchDropsItWithoutWaitingForTheTimeout) {
  LoopbackHttpServer server({200, "{}", /*hang=*/true});
  Service().SetSource(server.url());
  int answers = 0;
  Service().FetchCompleted.Add([&](const online::ConfigResponse&) { ++answers; });
  Service().FetchConfigs(Empty{}, Empty{});
  const auto start = std::chrono::steady_clock::now();
  Engine::Reset();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
  Frames(3);
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(Service().FetchCompleted.empty());
}

TEST_F(RemoteConfigTest, RemoteTextsReachTheLogWithoutControlCharacters) {
  Service().SetSource(Write("remote.json", "{\"a\":1}"));
  ASSERT_EQ(FetchNow(), std::vector{ConfigOrigin::Remote});
  Service().Reset();
  std::string err;
  ASSERT_TRUE(services::Plan::Get().LoadText(R"({"remote-config":{"fetch":{"queue":["fail \"bad\u001b[2J\nnews\""]}}})", &err)) << err;
  FetchNow();
  for (const std::string& t : log.Texts()) EXPECT_EQ(t.find_first_of("\n\x1b"), std::string::npos) << t;
  EXPECT_TRUE(log.Contains("failed: bad[2Jnews"));
}

}  // namespace
