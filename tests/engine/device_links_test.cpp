// Links the game opens in the browser: only web addresses open, anything else is refused.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/device/Application.h"

namespace {
std::string lastOpened;
void Remember(const std::string& url) { lastOpened = url; }

struct LinkCase {
  std::string url;
  bool opens;
};
}  // namespace

TEST(DeviceLinks, OnlyWebAddressesWithAHostOpen) {
  const LinkCase cases[] = {
      {"https://example.org/privacy", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/a?b=c#d", true},
      {"https://user@example.org:8080/x", true},
      {"https://[::1]:8080/", true},
      {"", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.org/", false},
      {"https://", false},
      {"https:///path", false},
      {"https://:443/", false},
      {"https://user@/", false},
      {"https://[]/", false},
      {"example.org", false},
      {"https://example.org/\nSet-Cookie: x", false},
      {std::string("https://example.org/\0x", 22), false},
      {"https://exa\tmple.org/", false},
      {"https://example.org/a b", false},
      {"https://example.org/\x7f", false},
  };
  for (const auto& c : cases) {
    Application::ResetForTests();
    Application::SetUrlOpener(Remember);
    lastOpened = "none";
    LogCapture log;
    Application::OpenURL(c.url);
    if (c.opens) {
      EXPECT_EQ(lastOpened, c.url) << c.url;
      ASSERT_EQ(Application::OpenedUrls().size(), 1u) << c.url;
      EXPECT_TRUE(log.Contains("Opening link " + c.url)) << c.url;
    } else {
      EXPECT_EQ(lastOpened, "none") << c.url;
      EXPECT_TRUE(Application::OpenedUrls().empty()) << c.url;
      ASSERT_EQ(log.lines().size(), 1u) << c.url;
      EXPECT_EQ(log.lines()[0].level, LogLevel::Warning) << c.url;
      EXPECT_NE(log.lines()[0].text.find("nothing opened"), std::string::npos) << c.url;
      // The refused text is shown with its control characters made visible, never raw.
      for (unsigned char ch : log.lines()[0].text) EXPECT_FALSE(ch < 0x20 || ch == 0x7f) << c.url;
    }
  }
  Application::SetUrlOpener(nullptr);
  Application::ResetForTests();
}
