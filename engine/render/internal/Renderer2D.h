#pragma once
// Draws frames into an SDL renderer: for the window backend and Offscreen. SDL's types are only
// named here; game code never includes this header.
//
// A frame: the main camera's background, every visible SpriteRenderer (rising sortingOrder, then
// creation order; flip, tint, and the rotation and scale of the transform's world matrix), then
// the screen overlays (see DrawList.h). Shapes are tessellated into triangles; emoji and text
// become cached textures, and so does an opaque sprite shown at one size for more than
// a frame (then copied, not tessellated). Sprites wholly off the target are left out. Emoji (Noto Color Emoji, DejaVu Sans). The fonts stay open until the
// program ends (their start of the font library is counted apart from anyone else's).
#include <cstdint>
#include <memory>

struct SDL_Renderer;
struct SDL_Surface;
class Camera;
class DrawList;

class Renderer2D {
 public:
  // Not owned; they must outlive this renderer. `pixels`: the surface a software renderer draws
  // into, when it is one; opaque sprites are then copied straight into it, row by row.
  explicit Renderer2D(SDL_Renderer* target, SDL_Surface* pixels = nullptr);
  ~Renderer2D();
  Renderer2D(const Renderer2D&) = delete;
  Renderer2D& operator=(const Renderer2D&) = delete;

  // Draws one frame of width x height pixels and sets Camera's screen size to it. Without a
  // camera the world is left out and the background is black. Does not present.
  void DrawFrame(int width, int height);
  // The parts of a frame, for callers that compose their own.
  void DrawWorld(const Camera& camera, int width, int height);
  void DrawScreen(const DrawList& list);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
