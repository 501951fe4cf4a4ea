#pragma once
// A system library loaded by the part that needs it, the first time it does, instead of with
// the program: every start waited for the loading of a library (and of those it brings) that
// most runs never use.
#include <string>

class SharedLibrary {
 public:
  // Loads `file` (a library's name as the system's loader finds it); it stays for the run.
  explicit SharedLibrary(const char* file);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Sets f to the function so named; false (and error() says why) when the library did not load
  // or has no such function. Once false, error() keeps the first reason.
  template <class F>
  bool Find(const char* name, F& f) {
    f = reinterpret_cast<F>(Symbol(name));
    return f != nullptr;
  }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void* Symbol(const char* name);

  std::string file_;
  void* handle_ = nullptr;
  std::string error_;
};
