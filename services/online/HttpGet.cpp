/*
 * Fetches one web address with libcurl and turns each way the transfer can end into an HttpAnswer
 * holding either a body or a worded error. HttpGet checks the scheme, starts the library if need
 * be, then blocks in curl_easy_perform, which calls OnData for each piece of the body and
 * OnProgress along the way. Both callbacks work on the Transfer that HttpGet keeps on its stack:
 * the body gathers there, beside the size limit and the cancel flag.
 */
#include "services/online/HttpGet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "engine/core/Log.h"

namespace online {
namespace {

struct Transfer {
  std::string body;
  std::size_t maxBytes = 0;
  bool tooLong = false;
  const std::atomic<bool>* cancel = nullptr;
};

std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // The body never grows past maxBytes, so this subtraction cannot wrap below zero. With a limit
  // of 65536 and 65000 bytes held, a piece of 536 still fits and one of 537 stops the transfer.
  if (n > t.maxBytes - t.body.size()) {
    t.tooLong = true;
    return 0;  // makes curl stop with a write error
  }
  t.body.append(data, n);
  return n;
}

// A nonzero return makes curl give up with CURLE_ABORTED_BY_CALLBACK, which HttpGet words as
// "cancelled".
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  return t.cancel && t.cancel->load() ? 1 : 0;
}

// The HTTP library's global start, made by the first transfer; its error, empty when it started.
const std::string& LibraryError() {
  // Threads that arrive during the first start wait for it in call_once. A failed start is
  // remembered, not tried again.
  static std::once_flag once;
  static std::string error;
  std::call_once(once, [] {
    if (const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) error = curl_easy_strerror(rc);
  });
  return error;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool LooksLikeUrl(const std::string& source) {
  const auto colon = source.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(source[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return std::isalpha(static_cast<unsigned char>(source[0])) != 0;
}

std::string WithoutCredentials(const std::string& url) {
  if (!LooksLikeUrl(url)) return url;
  const std::size_t start = url.find("://") + 3;
  const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
  const std::size_t at = url.rfind('@', end - 1);
  if (at == std::string::npos || at < start || end == start) return url;
  return url.substr(0, start) + "***" + url.substr(at);
}

HttpAnswer HttpGet(const std::string& url, const HttpLimits& limits, const std::atomic<bool>* cancel) {
  HttpAnswer a;
  const std::string scheme = Lower(url.substr(0, url.find("://")));
  if (!LooksLikeUrl(url) || (scheme != "http" && scheme != "https")) {
    a.error = "only http and https addresses can be fetched";
    return a;
  }
  if (const std::string& error = LibraryError(); !error.empty()) {
    a.error = "the HTTP library cannot start: " + error;
    return a;
  }
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    a.error = "the HTTP library cannot start";
    return a;
  }
  Transfer t;
  t.maxBytes = limits.maxBytes;
  t.cancel = cancel;
  char message[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.timeoutMs);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // no alarm signals from a worker thread
  // Refuses an answer by its declared length; OnData catches one that declares none.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  const CURLcode rc = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
  // Tested first because a stop by OnData reaches here as a plain write error, which would hide
  // the reason.
  if (t.tooLong || rc == CURLE_FILESIZE_EXCEEDED) {
    a.error = "the answer is longer than " + std::to_string(limits.maxBytes / 1024) + " KiB";
  } else if (rc == CURLE_OPERATION_TIMEDOUT) {
    a.error = "no answer within " + Fmt::Float(float(limits.timeoutMs) / 1000.0f) + " s";
  } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
    a.error = "cancelled";
  } else if (rc != CURLE_OK) {
    a.error = message[0] ? message : curl_easy_strerror(rc);
  } else if (a.status < 200 || a.status > 299) {
    a.error = "HTTP status " + std::to_string(a.status);
  } else {
    a.ok = true;
    a.body = std::move(t.body);
  }
  return a;
}

}  // namespace online
