/*
 * Draws frames into an SDL surface in memory and reads them back as bytes, single pixels or a PNG.
 * The constructor builds surface, software renderer and Renderer2D in that order, each needing the
 * one before. The last one exists only if all steps worked, so ok() tests it and the other methods
 * check ok() first.
 */
#include "engine/render/Offscreen.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Png.h"
#include "engine/render/internal/Renderer2D.h"

namespace {
constexpr int kMaxSide = 16384;
}

struct Offscreen::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Renderer2D> draw;
  ~Impl() {
    draw.reset();  // its textures belong to the renderer
    // The software renderer draws into the surface, so it has to go before the surface is freed.
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

Offscreen::Offscreen(int width, int height) : impl_(std::make_unique<Impl>()), width_(width), height_(height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    Log::Error("Offscreen: bad size " + std::to_string(width) + " x " + std::to_string(height));
    // Impl stays allocated but empty, so ok() can still be called and returns false.
    width_ = height_ = 0;
    return;
  }
  // RGBA32 names the byte order in memory, r first on any machine, which Pixels and ReadPixel rely
  // on.
  impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (impl_->surface) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
  if (!impl_->renderer) {
    Log::Error(std::string("Offscreen: cannot make a software renderer: ") + SDL_GetError());
    return;
  }
  impl_->draw = std::make_unique<Renderer2D>(impl_->renderer, impl_->surface);
}

Offscreen::~Offscreen() = default;

bool Offscreen::ok() const { return impl_->draw != nullptr; }

void Offscreen::Render() {
  if (!ok()) return;
  impl_->draw->DrawFrame(width_, height_);
  SDL_RenderPresent(impl_->renderer);  // flushes the queued drawing into the surface
}

std::vector<uint8_t> Offscreen::Pixels() const {
  std::vector<uint8_t> out;
  if (!ok()) return out;
  SDL_Surface* s = impl_->surface;
  size_t row = size_t(width_) * 4;
  out.resize(row * size_t(height_));
  SDL_LockSurface(s);
  // Rows are copied one by one because the surface's pitch may be larger than width * 4.
  for (int y = 0; y < height_; ++y)
    std::memcpy(out.data() + size_t(y) * row, static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch), row);
  SDL_UnlockSurface(s);
  return out;
}

Color32 Offscreen::ReadPixel(float x, float y) const {
  if (!ok() || !(x >= 0 && y >= 0 && x < float(width_) && y < float(height_))) return {};
  // Screen y counts from the bottom and surface rows from the top: at height 960, y = 0 reads row
  // 959 and y = 959.5 reads row 0.
  int px = int(x), py = height_ - 1 - int(y);
  SDL_Surface* s = impl_->surface;
  SDL_LockSurface(s);
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + size_t(py) * size_t(s->pitch) + size_t(px) * 4;
  Color32 c{p[0], p[1], p[2], p[3]};
  SDL_UnlockSurface(s);
  return c;
}

bool Offscreen::SavePng(const std::string& path) const {
  if (!ok()) {
    Log::Error("PNG " + path + ": there is no frame to save");
    return false;
  }
  return WritePng(path, width_, height_, Pixels());
}
