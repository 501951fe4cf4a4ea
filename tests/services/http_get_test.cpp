#include "services/online/HttpGet.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/LoopbackHttpServer.h"

namespace {

using online::HttpGet;
using online::HttpLimits;
using Answer = LoopbackHttpServer::Answer;

class HttpGetTest : public ::testing::Test {
 protected:
  void SetUp() override { LoopbackHttpServer::IgnoreProxies(); }
};

TEST_F(HttpGetTest, ServedAnswersAreTakenOnlyWhenGoodAndWithinTheLimit) {
  const std::string big(70 * 1024, 'x');
  struct Case {
    const char* name;
    Answer answer;
    bool ok;
    const char* error;  // part of the error text
  } cases[] = {
      {"good", {200, R"({"bannerad":false})"}, true, ""},
      {"empty body", {204, ""}, true, ""},
      {"server error", {500, "oops"}, false, "HTTP status 500"},
      {"not found", {404, "{}"}, false, "HTTP status 404"},
      {"oversized, announced", {200, big}, false, "longer than 64 KiB"},
      {"oversized, unannounced", {200, big, false, false}, false, "longer than 64 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server(c.answer);
    auto a = HttpGet(server.url(), HttpLimits{});
    EXPECT_EQ(a.ok, c.ok);
    EXPECT_NE(a.error.find(c.error), std::string::npos) << a.error;
    if (c.ok) EXPECT_EQ(a.body, c.answer.body);
    else EXPECT_TRUE(a.body.empty());
    EXPECT_EQ(server.requests(), 1);
  }
}

TEST_F(HttpGetTest, AHangingServerEndsWithinTheTimeout) {
  LoopbackHttpServer server({200, "{}", /*hang=*/true});
  const auto start = std::chrono::steady_clock::now();
  auto a = HttpGet(server.url(), HttpLimits{.timeoutMs = 400});
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, "no answer within 0.4 s");
  EXPECT_GE(took, 0.3);
  EXPECT_LT(took, 3.0);
}

TEST_F(HttpGetTest, ACancelledTransferGivesUp) {
  LoopbackHttpServer server({200, "{}", /*hang=*/true});
  std::atomic<bool> cancel{true};
  auto a = HttpGet(server.url(), HttpLimits{}, &cancel);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, "cancelled");
}

TEST_F(HttpGetTest, OnlyHttpAndHttpsAreFetched) {
  for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/hostname", "gopher://127.0.0.1/", "127.0.0.1/x", ""}) {
    SCOPED_TRACE(url);
    auto a = HttpGet(url, HttpLimits{});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, "only http and https addresses can be fetched");
  }
}

TEST_F(HttpGetTest, NoServerIsAClearError) {
  int port;
  {
    LoopbackHttpServer gone({200, "{}"});
    port = std::stoi(gone.url().substr(std::string("http://127.0.0.1:").size()));
  }
  auto a = HttpGet("http://127.0.0.1:" + std::to_string(port) + "/", HttpLimits{.timeoutMs = 2000});
  EXPECT_FALSE(a.ok);
  EXPECT_FALSE(a.error.empty());
  EXPECT_EQ(a.status, 0);
}

TEST(WithoutCredentials, HidesTheUserAndPasswordOfAnAddressOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"https://user:secret@example.test/c.json", "https://***@example.test/c.json"},
      {"http://token@127.0.0.1:8080", "http://***@127.0.0.1:8080"},
      {"https://example.test/a@b?x=@", "https://example.test/a@b?x=@"},
      {"https://example.test", "https://example.test"},
      {"/tmp/me@home/c.json", "/tmp/me@home/c.json"},
      {"http://@host/", "http://***@host/"},
  };
  for (const Case& c : cases) EXPECT_EQ(online::WithoutCredentials(c.in), c.out) << c.in;
}

TEST(LooksLikeUrl, TellsAddressesFromPaths) {
  EXPECT_TRUE(online::LooksLikeUrl("http://x"));
  EXPECT_TRUE(online::LooksLikeUrl("HTTPS://x/y"));
  EXPECT_TRUE(online::LooksLikeUrl("ftp://x"));
  EXPECT_FALSE(online::LooksLikeUrl("config.json"));
  EXPECT_FALSE(online::LooksLikeUrl("/tmp/a://b"));
  EXPECT_FALSE(online::LooksLikeUrl("://x"));
  EXPECT_FALSE(online::LooksLikeUrl("1http://x"));
}

}  // namespace
