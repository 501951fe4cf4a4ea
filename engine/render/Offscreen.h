#pragma once
// A frame drawn into memory, with no window and no display: for headless runs, screenshots
// and tests. It draws with the same renderer as the window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Color.h"

class Offscreen {
 public:
  explicit Offscreen(int width = 540, int height = 960);
  ~Offscreen();
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  bool ok() const;  // false when the target could not be made (logged)
  int width() const { return width_; }
  int height() const { return height_; }

  // Draws the current world and screen overlays (see Renderer2D).
  void Render();
  // RGBA bytes of the last frame, rows from the top (empty when not ok).
  std::vector<uint8_t> Pixels() const;
  // The pixel at a screen point (x from the left, y from the bottom, as Camera's screen
  // points); transparent black outside the frame.
  Color32 ReadPixel(float x, float y) const;
  bool SavePng(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int width_, height_;
};
