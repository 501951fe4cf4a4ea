#pragma once
// One HTTP(S) GET, bounded in time and size. Blocking: call it off the main thread.
#include <atomic>
#include <cstddef>
#include <string>

namespace online {

struct HttpLimits {
  long timeoutMs = 5000;          // the whole transfer, connection included
  std::size_t maxBytes = 64 * 1024;  // a longer answer is refused
};

struct HttpAnswer {
  bool ok = false;     // a 2xx answer whose body is complete and within the limit
  long status = 0;     // HTTP status, 0 when there was no answer
  std::string body;    // set when ok
  std::string error;   // set when not ok
};

// True when the text starts with a URL scheme ("name://"); such a source is fetched, any other
// is a file path.
bool LooksLikeUrl(const std::string& source);

// The address as it may be logged: a user name and password in it become "***".
std::string WithoutCredentials(const std::string& url);

// Fetches url (http:// or https:// only, also across redirects). Setting *cancel makes a
// transfer under way give up soon.
HttpAnswer HttpGet(const std::string& url, const HttpLimits& limits, const std::atomic<bool>* cancel = nullptr);

}  // namespace online
