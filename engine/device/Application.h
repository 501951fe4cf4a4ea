#pragma once
// What the game asks of the device: data folder, quitting, focus, network, memory, links.
#include <string>
#include <string_view>
#include <vector>

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
 public:
  static std::string persistentDataPath();
  static void Quit();
  static bool isFocused();
  static NetworkReachability internetReachability();
  static int systemMemorySize();  // MiB
  // Opens a web link in the browser when there is a window; logged and recorded. Anything but a
  // web link (see IsWebLink), the empty text included, opens nothing and logs a warning.
  static void OpenURL(const std::string& url);
  // An http or https address with a host and no user part ("name@" before the host), in UTF-8,
  // without blanks, control characters or bidirectional formatting.
  static bool IsWebLink(const std::string& url);
  // A link as a log line shows it: its first 200 bytes, with control characters, bidirectional
  // formatting and bytes that are not UTF-8 written as escapes ("\x0a", "\u202e").
  static std::string ShownLink(std::string_view url);
  // The phone's back button (Escape in the window) went down in this frame's platform events.
  static bool backPressed();

  // Set by the platform layer (window, headless runner, tests).
  static void SetFocused(bool focused);
  static void SetOnline(bool online);
  static void SetBackPressed(bool pressed);
  static void SetSystemMemorySize(int mib);
  static void SetUrlOpener(void (*opener)(const std::string&));
  static const std::vector<std::string>& OpenedUrls();
  static void ResetForTests();
};

struct Screen {
  static inline int width = 540;
  static inline int height = 960;
  static inline int sleepTimeout = -2;  // -1: never sleep, -2: system setting
};
