#pragma once
// Screen-space drawing for engine modules (the interface, full-screen ads): a list of simple
// primitives that the renderer draws over the world, in the order pushed. No SDL here.
//
// Coordinates are screen pixels, (0, 0) at the bottom-left corner, y up, as Camera's screen
// points. Rectangles are given by their bottom-left corner and size.
//
// Modules add a source with ScreenOverlays::Add; each frame the renderer clears one DrawList,
// sized to its target, lets every source fill it (lower `order` first, then in order added), and
// draws it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// Straight (not premultiplied) RGBA bytes, rows from the top.
struct PixelImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4
};

class DrawList {
 public:
  enum class HAlign { Left, Center, Right };
  enum class VAlign { Top, Middle, Bottom };
  // Left to right, bottom to top, or clockwise from the top about the centre.
  enum class Fill { Horizontal, Vertical, Radial };

  struct Command {
    enum class Kind { Rect, Image, Sprite, Text };
    Kind kind = Kind::Rect;
    ScreenRect rect;
    Color color;
    std::shared_ptr<const PixelImage> image;  // Image
    SpriteRef sprite;                         // Sprite; none draws a plain rectangle
    float fillAmount = 1;                     // Sprite, 0..1 of the rectangle shown
    Fill fill = Fill::Horizontal;
    std::string text;                         // Text: UTF-8, '\n' breaks lines
    float fontSize = 14;                      // Text: pixels
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = false;                        // Text: break lines at the rectangle's width
  };

  DrawList(int width = 540, int height = 960) : width_(width), height_(height) {}
  int width() const { return width_; }
  int height() const { return height_; }

  void FillRect(ScreenRect r, Color c);
  // The whole image stretched over r, tinted by c.
  void ImageRect(ScreenRect r, std::shared_ptr<const PixelImage> image, Color c = Color::white());
  // The sprite's bounds stretched over r and tinted by c; only the part `fillAmount` (0..1) of
  // r is drawn: from its left (Horizontal) or bottom (Vertical) edge, or the wedge swept
  // clockwise from the top about its centre (Radial). Without a sprite, a plain rectangle of
  // colour c is filled the same way.
  void SpriteRect(ScreenRect r, SpriteRef sprite, Color c = Color::white(), float fillAmount = 1,
                  Fill fill = Fill::Horizontal);
  // Lines of DejaVu Sans at fontSize pixels, aligned in r; text may overflow r.
  void Text(ScreenRect r, std::string text, float fontSize, Color c, HAlign h = HAlign::Left,
            VAlign v = VAlign::Top, bool wrap = false);

  const std::vector<Command>& commands() const { return commands_; }
  void Clear() { commands_.clear(); }
  void Reset(int width, int height) {
    width_ = width;
    height_ = height;
    commands_.clear();
  }

 private:
  int width_, height_;
  std::vector<Command> commands_;
};

// The sources of screen drawing.
class ScreenOverlays {
 public:
  using Source = std::function<void(DrawList&)>;
  static int Add(Source s, int order = 0);  // returns an id for Remove
  static void Remove(int id);
  static void Fill(DrawList& list);  // calls every source
};
