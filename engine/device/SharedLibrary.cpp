/*
 * Opens a library with dlopen in the constructor and looks up its functions with dlsym, keeping
 * the first failure as text for error().
 */
#include "engine/device/SharedLibrary.h"

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const char* file) : file_(file) {
  handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error_ = why ? why : file_ + " cannot be loaded";
  }
}

void* SharedLibrary::Symbol(const char* name) {
  if (!handle_) return nullptr;
  void* f = dlsym(handle_, name);
  if (!f && error_.empty()) error_ = std::string(name) + " is missing from " + file_;
  return f;
}
