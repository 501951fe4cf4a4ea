// Links the game opens in the browser: only web addresses open, anything else is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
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
      {"https://example.org:8080/x", true},
      {"https://example.org:/x", true},
      {"https://sub_domain.example-1.org/a@b?c=@#@", true},
      {"https://b\xc3\xbc" "cher.example/caf\xc3\xa9", true},  // an international name
      {"https://example.org/\xf0\x9f\x90\xb1", true},
      {"https://[2001:db8::1]/", true},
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
      // A user part hides the host that is opened.
      {"https://example.com@evil.example/", false},
      {"https://user@example.org:8080/x", false},
      {"https://user:secret@example.org/", false},
      {"https://example.com%40evil.example/", false},
      {"https://example.com\\@evil.example/", false},
      {"https://example.org:80x/", false},
      {"https://[::1]x/", false},
      {"https://[::1%eth0]/", false},
      // C1 controls and bidirectional formatting, which reorder or hide what the link reads.
      {"https://example.org/\xc2\x85", false},
      {"https://example.org/\xc2\x9b" "31m", false},
      {"https://example.org/\xe2\x80\xaegpj.exe", false},
      {"https://exa\xe2\x80\x8emple.org/", false},
      {"https://example.org/\xe2\x80\x8f", false},
      {"https://example.org/\xe2\x80\xaa", false},
      {"https://example.org/\xe2\x81\xa6x\xe2\x81\xa9", false},
      {"https://example.org/\xd8\x9c", false},
      // Bytes that are not UTF-8: a stray continuation, a cut character, overlong and surrogate
      // forms, a value past U+10FFFF.
      {"https://example.org/\x85", false},
      {"https://example.org/\xe2\x80", false},
      {"https://example.org/\xc0\xae", false},
      {"https://example.org/\xe0\x80\xae", false},
      {"https://example.org/\xed\xa0\x80", false},
      {"https://example.org/\xf4\x90\x80\x80", false},
      {"https://example.org/\xff", false},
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
      const std::string& text = log.lines()[0].text;
      for (size_t i = 0; i < text.size();) {
        const std::optional<char32_t> ch = Utf8::Next(text, i);
        ASSERT_TRUE(ch) << "the line is UTF-8: " << c.url;
        EXPECT_FALSE(Utf8::IsControlOrBidi(*ch)) << c.url;
      }
    }
  }
  Application::SetUrlOpener(nullptr);
  Application::ResetForTests();
}

TEST(DeviceLinks, ARefusedLinkIsLoggedWithWhatHidesItsReadingWrittenAsEscapes) {
  const struct {
    std::string url, shown;
  } cases[] = {
      {"https://example.org/\xc2\x85next", "https://example.org/\\u0085next"},
      {"https://example.org/\xe2\x80\xaegpj.exe", "https://example.org/\\u202egpj.exe"},
      {"https://example.org/\nSet-Cookie: x", "https://example.org/\\x0aSet-Cookie: x"},
      {"https://example.org/\xff\xe2\x80", "https://example.org/\\xff\\xe2\\x80"},
      {"caf\xc3\xa9 \xf0\x9f\x90\xb1", "caf\xc3\xa9 \xf0\x9f\x90\xb1"},
      {"https://example.com@evil.example/", "https://example.com@evil.example/"},
  };
  for (const auto& c : cases) {
    Application::ResetForTests();
    LogCapture log;
    Application::OpenURL(c.url);
    EXPECT_TRUE(Application::OpenedUrls().empty()) << c.url;
    EXPECT_TRUE(log.Contains("The link \"" + c.shown + "\" is not a web address")) << log.lines().at(0).text;
  }
  // A long link is cut at 200 bytes, never inside a character.
  const std::string shown = Application::ShownLink(std::string(199, 'a') + "\xc3\xa9\xc3\xa9");
  EXPECT_EQ(shown, std::string(199, 'a') + "\xc3\xa9");
  Application::ResetForTests();
}
