#pragma once
// A tiny HTTP server on 127.0.0.1 for tests. It answers every request the same way from one
// thread and stops by itself: when it is destroyed, or at the latest after its lifetime.
// Only the loopback address is ever used.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    bool hang = false;          // reads the request and never answers
    bool sendLength = true;     // a Content-Length header; without it the body ends with the connection
  };

  explicit LoopbackHttpServer(Answer answer, double lifetimeSeconds = 30) : answer_(std::move(answer)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      std::abort();
    port_ = ntohs(addr.sin_port);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(lifetimeSeconds));
    thread_ = std::thread([this, deadline] { Serve(deadline); });
  }
  ~LoopbackHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::string url(const std::string& path = "/config.json") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests() const { return requests_; }

  // Proxy settings of the environment would send loopback requests elsewhere.
  static void IgnoreProxies() {
    for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(v);
  }

 private:
  bool Running(std::chrono::steady_clock::time_point deadline) const {
    return !stop_ && std::chrono::steady_clock::now() < deadline;
  }
  // Waits up to 50 ms for fd to become readable.
  static bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 50) > 0;
  }
  void Serve(std::chrono::steady_clock::time_point deadline) {
    std::vector<int> open;  // connections kept open by a hanging answer
    while (Running(deadline)) {
      if (!Readable(fd_)) continue;
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      ++requests_;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && Running(deadline)) {
        if (!Readable(c)) continue;
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, size_t(n));
      }
      if (answer_.hang) {
        open.push_back(c);
        continue;
      }
      std::string head = "HTTP/1.1 " + std::to_string(answer_.status) + " Answer\r\nContent-Type: application/json\r\n";
      if (answer_.sendLength) head += "Content-Length: " + std::to_string(answer_.body.size()) + "\r\n";
      const std::string all = head + "Connection: close\r\n\r\n" + answer_.body;
      for (size_t sent = 0; sent < all.size() && Running(deadline);) {
        const ssize_t n = ::send(c, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
      }
      ::close(c);
    }
    for (int c : open) ::close(c);
  }

  Answer answer_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};
