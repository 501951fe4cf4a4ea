#include "engine/render/internal/Renderer2D.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/internal/DrawList.h"

namespace {

constexpr const char* kTextFont = VP_FONT_DIR "/dejavu/DejaVuSans.ttf";
constexpr const char* kEmojiFont = VP_FONT_DIR "/noto/NotoColorEmoji.ttf";
constexpr int kEmojiPoints = 109;     // the one size of the colour bitmaps in the emoji font
constexpr int kFallbackLetterPx = 64;  // size of the letter on a stand-in disc
constexpr uint64_t kTextureIdleFrames = 300;  // cached textures unused this long are freed
constexpr float kMostPicturePixels = 2048;    // a sprite's picture is at most this wide and high
// Farthest a drawn point may lie off the target, in pixels: SDL turns positions into ints, and
// nothing that far out is worth drawing.
constexpr float kFarPixels = float(1 << 24);

// Pieces of a curve `px` pixels long, one every 4 pixels, within lo..hi (NaN or huge: no
// undefined float-to-int conversion).
int Pieces(float px, int lo, int hi) {
  float n = std::ceil(px / 4);
  return n >= float(hi) ? hi : n > float(lo) ? int(n) : lo;
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// x' = a x + c y + tx, y' = b x + d y + ty
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  SDL_FPoint operator()(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine operator*(const Affine& o) const {  // this after o
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  float scale() const { return std::max(std::hypot(a, b), std::hypot(c, d)); }
  static Affine Place(Vector2 at, float degrees) {
    float r = degrees * Mathf::Deg2Rad, cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, at.x, at.y};
  }
};

SDL_Color ToSdl(const Color& c) {
  Color32 k = Color32::From(c);
  return {k.r, k.g, k.b, k.a};
}

uint32_t FirstCodePoint(const std::string& s) {
  if (s.empty()) return 0;
  auto u = [&](size_t i) { return uint32_t(uint8_t(s[i])); };
  uint32_t c0 = u(0);
  size_t n = c0 < 0x80 ? 1 : (c0 >> 5) == 6 ? 2 : (c0 >> 4) == 14 ? 3 : (c0 >> 3) == 30 ? 4 : 0;
  if (n == 0 || s.size() < n) return 0;
  if (n == 1) return c0;
  uint32_t cp = c0 & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if ((u(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (u(i) & 0x3F);
  }
  return cp;
}

// Triangulates a simple polygon of either winding by ear clipping; false when it is degenerate
// or not simple enough to clip.
bool Triangulate(const std::vector<Vector2>& p, std::vector<int>& out) {
  out.clear();
  size_t n = p.size();
  if (n < 3) return false;
  double area = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vector2 &a = p[i], &b = p[(i + 1) % n];
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  if (!(std::fabs(area) > 1e-9)) return false;
  std::vector<int> v(n);
  std::iota(v.begin(), v.end(), 0);
  if (area < 0) std::reverse(v.begin(), v.end());  // counter-clockwise from here on
  auto cross = [&](int a, int b, int c) {
    return (p[b].x - p[a].x) * (p[c].y - p[a].y) - (p[b].y - p[a].y) * (p[c].x - p[a].x);
  };
  auto inside = [&](int q, int a, int b, int c) {
    return cross(a, b, q) >= 0 && cross(b, c, q) >= 0 && cross(c, a, q) >= 0;
  };
  while (v.size() > 3) {
    bool clipped = false;
    size_t m = v.size();
    for (size_t i = 0; i < m && !clipped; ++i) {
      int a = v[(i + m - 1) % m], b = v[i], c = v[(i + 1) % m];
      if (cross(a, b, c) <= 0) continue;  // reflex or flat
      bool empty = true;
      for (int q : v)
        if (q != a && q != b && q != c && inside(q, a, b, c)) {
          empty = false;
          break;
        }
      if (!empty) continue;
      out.insert(out.end(), {a, b, c});
      v.erase(v.begin() + long(i));
      clipped = true;
    }
    if (!clipped) return false;
  }
  out.insert(out.end(), {v[0], v[1], v[2]});
  return true;
}

// The fonts, shared by every renderer and kept for the run.
class Fonts {
 public:
  ~Fonts() {
    for (auto& [px, f] : text_)
      if (f) TTF_CloseFont(f);
    if (emoji_) TTF_CloseFont(emoji_);
    if (initOk_) TTF_Quit();
  }
  static Fonts& Get() {
    static Fonts f;
    return f;
  }
  TTF_Font* Text(int px) {
    if (!Init()) return nullptr;
    auto it = text_.find(px);
    if (it != text_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(kTextFont, px);
    if (!f && !textWarned_) {
      textWarned_ = true;
      Log::Error(std::string("Renderer: cannot open the text font ") + kTextFont + ": " + TTF_GetError());
    }
    text_[px] = f;
    return f;
  }
  TTF_Font* Emoji() {
    if (!Init()) return nullptr;
    if (!emojiTried_) {
      emojiTried_ = true;
      emoji_ = TTF_OpenFont(kEmojiFont, kEmojiPoints);
      if (!emoji_)
        Log::Warning(std::string("Renderer: cannot open the emoji font ") + kEmojiFont + " (" +
                     TTF_GetError() + "); emoji are drawn as lettered discs");
    }
    return emoji_;
  }

 private:
  bool Init() {
    if (!initTried_) {
      initTried_ = true;
      initOk_ = TTF_Init() == 0;  // counted: our TTF_Quit below leaves other users' start alone
      if (!initOk_) Log::Error(std::string("Renderer: the font library failed to start: ") + TTF_GetError());
    }
    return initOk_;
  }
  bool initTried_ = false, initOk_ = false, textWarned_ = false, emojiTried_ = false;
  std::unordered_map<int, TTF_Font*> text_;
  TTF_Font* emoji_ = nullptr;
};

// Keeps the points p (SDL pixels) with n . p + k >= 0.
struct HalfPlane {
  float nx, ny, k;
  float Side(SDL_FPoint p) const { return nx * p.x + ny * p.y + k; }
};

struct Tex {
  SDL_Texture* tex = nullptr;  // nullptr: could not be made (remembered, not retried)
  int w = 0, h = 0;
  uint64_t used = 0;
};

}  // namespace

struct Renderer2D::Impl {
  SDL_Renderer* r;
  SDL_Surface* pixels = nullptr;  // the software renderer's surface, if it is one
  int W = 0, H = 0;
  uint64_t frame = 0;
  std::vector<SDL_Vertex> batch;
  std::vector<SDL_Vertex> texBatch, poly0, poly1;
  std::vector<HalfPlane> clip;  // what is drawn is kept to their intersection (fills)
  std::vector<SDL_FPoint> outline;
  std::vector<Vector2> poly;
  std::vector<int> tris;
  std::unordered_map<std::string, Tex> texts;  // text runs and emoji glyphs, white
  struct ImageTex {
    std::weak_ptr<const PixelImage> src;
    Tex t;
  };
  std::unordered_map<const PixelImage*, ImageTex> images;
  // Sprites drawn once into a picture at the size and turn they are shown with, then copied:
  // a world of thousands of coins costs a copy per coin. The picture holds premultiplied
  // colours (drawn over black and over white, the difference is the cover), so translucent
  // shapes come out as drawn shape by shape. A picture is kept once it is asked for a second
  // frame running, so a sprite whose size is being animated is drawn shape by shape; sprites
  // with glyphs or a translucent tint are always drawn shape by shape.
  struct PictureKey {
    const Sprite* sprite;
    int a, b, c, d;  // the linear part of the placement, in 1/256 pixel (turns in whole degrees)
    bool operator==(const PictureKey&) const = default;
  };
  struct PictureKeyHash {
    size_t operator()(const PictureKey& k) const {
      size_t h = std::hash<const void*>()(k.sprite);
      for (int v : {k.a, k.b, k.c, k.d}) h = h * 1000003u ^ size_t(uint32_t(v));
      return h;
    }
  };
  struct Span {
    int y, x, n;  // a run of pixels of the picture, all opaque or all not
    size_t at;    // its first pixel in `rgba`
    bool opaque;
  };
  struct Picture {
    std::weak_ptr<const Sprite> src;
    uint64_t asked = 0, used = 0;   // frames: first asked for while not made; last used
    bool made = false;              // false: not yet, or it cannot be (then `failed`)
    bool failed = false;
    int w = 0, h = 0;
    float ox = 0, oy = 0;           // where the sprite's pivot lies in the picture
    std::vector<uint32_t> rgba;     // premultiplied, for a software target
    std::vector<Span> spans;        // the runs that are not clear
    SDL_Texture* tex = nullptr;     // for any other target
  };
  std::unordered_map<PictureKey, Picture, PictureKeyHash> pictures;
  bool targetsChecked = false, targetsWork = false;
  DrawList list;
  bool geometryWarned = false;

  Impl(SDL_Renderer* target, SDL_Surface* surface) : r(target), pixels(surface) {}
  ~Impl() {
    for (auto& [k, t] : texts)
      if (t.tex) SDL_DestroyTexture(t.tex);
    for (auto& [k, i] : images)
      if (i.t.tex) SDL_DestroyTexture(i.t.tex);
    for (auto& [k, p] : pictures)
      if (p.tex) SDL_DestroyTexture(p.tex);
  }

  void Geometry(SDL_Texture* tex, const SDL_Vertex* v, int n, const int* idx, int ni) {
    if (SDL_RenderGeometry(r, tex, v, n, idx, ni) != 0 && !geometryWarned) {
      geometryWarned = true;
      Log::Error(std::string("Renderer: drawing failed: ") + SDL_GetError());
    }
  }
  void Flush() {
    if (!batch.empty()) Geometry(nullptr, batch.data(), int(batch.size()), nullptr, 0);
    batch.clear();
  }
  void Tri(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color col) {
    if (clip.empty()) {
      batch.push_back({a, col, {0, 0}});
      batch.push_back({b, col, {0, 0}});
      batch.push_back({c, col, {0, 0}});
      return;
    }
    const SDL_Vertex v[3] = {{a, col, {0, 0}}, {b, col, {0, 0}}, {c, col, {0, 0}}};
    Clipped(v, batch);
  }
  // Fan from `center` over the closed outline.
  void Fan(SDL_FPoint center, SDL_Color col) {
    for (size_t i = 0; i < outline.size(); ++i) Tri(center, outline[i], outline[(i + 1) % outline.size()], col);
  }
  // Corners in order top-left, top-right, bottom-right, bottom-left of the texture.
  void TexturedQuad(const Tex& t, const SDL_FPoint q[4], SDL_Color col) {
    Flush();
    if (clip.empty() && q[0].y == q[1].y && q[1].x == q[2].x && q[2].y == q[3].y && q[3].x == q[0].x && q[1].x > q[0].x &&
        q[3].y > q[0].y) {
      // Upright and unclipped: a plain copy, which every renderer does fastest.
      const SDL_FRect dst{q[0].x, q[0].y, q[1].x - q[0].x, q[3].y - q[0].y};
      SDL_SetTextureColorMod(t.tex, col.r, col.g, col.b);
      SDL_SetTextureAlphaMod(t.tex, col.a);
      SDL_RenderCopyF(r, t.tex, nullptr, &dst);
      SDL_SetTextureColorMod(t.tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(t.tex, 255);
      return;
    }
    const SDL_Vertex v[4] = {{q[0], col, {0, 0}}, {q[1], col, {1, 0}}, {q[2], col, {1, 1}}, {q[3], col, {0, 1}}};
    if (clip.empty()) {
      const int idx[6] = {0, 1, 2, 0, 2, 3};
      Geometry(t.tex, v, 4, idx, 6);
      return;
    }
    const SDL_Vertex t1[3] = {v[0], v[1], v[2]}, t2[3] = {v[0], v[2], v[3]};
    Clipped(t1, texBatch);
    Clipped(t2, texBatch);
    if (!texBatch.empty()) Geometry(t.tex, texBatch.data(), int(texBatch.size()), nullptr, 0);
    texBatch.clear();
  }

  // The part of a triangle inside every clip half-plane, as triangles appended to `out`.
  void Clipped(const SDL_Vertex tri[3], std::vector<SDL_Vertex>& out) {
    poly0.assign(tri, tri + 3);
    for (const HalfPlane& h : clip) {
      poly1.clear();
      for (size_t i = 0; i < poly0.size(); ++i) {
        const SDL_Vertex &p = poly0[i], &q = poly0[(i + 1) % poly0.size()];
        float dp = h.Side(p.position), dq = h.Side(q.position);
        if (dp >= 0) Keep(p);
        if ((dp >= 0) != (dq >= 0)) Keep(Lerp(p, q, dp / (dp - dq)));
      }
      while (poly1.size() > 1 && Same(poly1.front(), poly1.back())) poly1.pop_back();
      poly0.swap(poly1);
      if (poly0.size() < 3) return;
    }
    for (size_t i = 1; i + 1 < poly0.size(); ++i) out.insert(out.end(), {poly0[0], poly0[i], poly0[i + 1]});
  }
  // Coinciding points would only add slivers of no area.
  static bool Same(const SDL_Vertex& a, const SDL_Vertex& b) {
    return std::fabs(a.position.x - b.position.x) < 1e-3f && std::fabs(a.position.y - b.position.y) < 1e-3f;
  }
  void Keep(const SDL_Vertex& v) {
    if (poly1.empty() || !Same(poly1.back(), v)) poly1.push_back(v);
  }
  // A point where an edge crosses a clip line. Positions are snapped to 1/64 pixel so that the
  // pieces on either side of a line meet exactly (the software rasteriser truncates).
  static SDL_Vertex Lerp(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    auto snap = [](float x) { return std::round(x * 64.f) / 64.f; };
    auto byte = [&](Uint8 x, Uint8 y) { return Uint8(std::lround(mix(float(x), float(y)))); };
    return {{snap(mix(a.position.x, b.position.x)), snap(mix(a.position.y, b.position.y))},
            {byte(a.color.r, b.color.r), byte(a.color.g, b.color.g), byte(a.color.b, b.color.b), byte(a.color.a, b.color.a)},
            {mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)}};
  }

  Tex* Cached(const std::string& key) {
    auto it = texts.find(key);
    if (it == texts.end()) return nullptr;
    it->second.used = frame;
    return &it->second;
  }
  Tex* Store(const std::string& key, SDL_Surface* s) {
    Tex t;
    t.used = frame;
    if (s) {
      t.tex = SDL_CreateTextureFromSurface(r, s);
      t.w = s->w;
      t.h = s->h;
      SDL_FreeSurface(s);
      if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    }
    return &(texts[key] = t);
  }
  const Tex* TextTexture(int px, const std::string& text) {
    std::string key = "t" + std::to_string(px) + ":" + text;
    if (Tex* t = Cached(key)) return t->tex ? t : nullptr;
    TTF_Font* f = Fonts::Get().Text(px);
    SDL_Surface* s = f ? TTF_RenderUTF8_Blended(f, text.c_str(), {255, 255, 255, 255}) : nullptr;
    Tex* t = Store(key, s);
    return t->tex ? t : nullptr;
  }
  const Tex* EmojiTexture(const std::string& text) {
    std::string key = "e:" + text;
    if (Tex* t = Cached(key)) return t->tex ? t : nullptr;
    TTF_Font* f = Fonts::Get().Emoji();
    uint32_t cp = FirstCodePoint(text);
    SDL_Surface* s = nullptr;
    if (f && cp && TTF_GlyphIsProvided32(f, cp)) s = TTF_RenderUTF8_Blended(f, text.c_str(), {255, 255, 255, 255});
    Tex* t = Store(key, s);
    if (t->tex) SDL_SetTextureScaleMode(t->tex, SDL_ScaleModeLinear);  // drawn well below its size
    return t->tex ? t : nullptr;
  }
  const Tex* ImageTexture(const std::shared_ptr<const PixelImage>& img) {
    auto& e = images[img.get()];
    if (e.src.lock() == img) {  // made before (or failed before) for this very image
      e.t.used = frame;
      return e.t.tex ? &e.t : nullptr;
    }
    if (e.t.tex) SDL_DestroyTexture(e.t.tex);
    e = {img, {}};
    e.t.used = frame;
    bool valid = img->width > 0 && img->height > 0 && img->width <= 16384 && img->height <= 16384 &&
                 img->rgba.size() >= size_t(img->width) * size_t(img->height) * 4;
    if (!valid) {
      Log::Error("Renderer: an image of " + std::to_string(img->width) + " x " + std::to_string(img->height) +
                 " with " + std::to_string(img->rgba.size()) + " bytes is not drawn");
      return nullptr;
    }
    e.t.tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img->width, img->height);
    if (e.t.tex) {
      SDL_UpdateTexture(e.t.tex, nullptr, img->rgba.data(), img->width * 4);
      SDL_SetTextureBlendMode(e.t.tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(e.t.tex, SDL_ScaleModeLinear);
      e.t.w = img->width;
      e.t.h = img->height;
    }
    return e.t.tex ? &e.t : nullptr;
  }
  void Evict() {
    if (frame % 60) return;
    auto old = [&](const Tex& t) { return t.used + kTextureIdleFrames < frame; };
    for (auto it = texts.begin(); it != texts.end();)
      if (old(it->second)) {
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        it = texts.erase(it);
      } else {
        ++it;
      }
    for (auto it = images.begin(); it != images.end();)
      if (old(it->second.t) || it->second.src.expired()) {
        if (it->second.t.tex) SDL_DestroyTexture(it->second.t.tex);
        it = images.erase(it);
      } else {
        ++it;
      }
    for (auto it = pictures.begin(); it != pictures.end();)
      if (it->second.used + kTextureIdleFrames < frame || it->second.src.expired()) {
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        it = pictures.erase(it);
      } else {
        ++it;
      }
  }

  static bool Copyable(const Sprite& sp, const Color& tint) {
    if (!(tint.a >= 1)) return false;
    for (const SpriteShape& sh : sp.shapes)
      if (sh.kind == SpriteShape::Kind::Emoji) return false;
    return true;
  }
  // Pictures become textures that are copied, except on the software target's own surface.
  bool CopiesTextures() const { return !(pixels && pixels->format->format == SDL_PIXELFORMAT_RGBA32); }
  // The picture of a sprite under the linear part of m; null while it is not worth one or
  // cannot be made. Where pictures are textures, a turned sprite's picture is its upright one,
  // which the copy turns (`*turn`, radians, is then the turn left to the copy): every turn of a
  // sprite shares one texture, so a world of coins each resting at its own turn keeps one
  // picture per sprite and size, and its copies are drawn together.
  Picture* PictureOf(const SpriteRef& ref, const Affine& m, const SpriteBounds& b, float* turnLeft) {
    // Turns are drawn to the nearest whole degree, sizes to 1/256 pixel.
    const float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    const bool mirror = m.a * m.d - m.c * m.b > 0;  // the plain placement turns y over
    const float exact = std::atan2(m.b, m.a);
    *turnLeft = CopiesTextures() ? exact : 0;
    const float turn = CopiesTextures() ? 0 : std::round(exact * Mathf::Rad2Deg) * Mathf::Deg2Rad;
    const float qx = std::round(sx * 256) / 256, qy = std::round(sy * 256) / 256;
    Affine L{qx * std::cos(turn), qx * std::sin(turn), 0, 0, 0, 0};
    const float s2 = mirror ? qy : -qy;  // the second column, a quarter turn from the first
    L.c = -s2 * std::sin(turn);
    L.d = s2 * std::cos(turn);
    const PictureKey key{ref.get(), int(std::lround(L.a * 256)), int(std::lround(L.b * 256)),
                         int(std::lround(L.c * 256)), int(std::lround(L.d * 256))};
    auto [it, fresh] = pictures.try_emplace(key);
    Picture& p = it->second;
    if (fresh || p.src.lock() != ref) {
      if (p.tex) SDL_DestroyTexture(p.tex);
      p = Picture{};
      p.src = ref;
      p.asked = p.used = frame;
      return nullptr;  // the first time, drawn as it is
    }
    p.used = frame;
    if (p.made) return &p;
    if (p.failed || p.asked == frame) return nullptr;
    if (p.asked + 1 < frame) {  // not asked for last frame: start counting again
      p.asked = frame;
      return nullptr;
    }
    p.failed = !Make(p, *ref, L, b);
    p.made = !p.failed;
    return p.made ? &p : nullptr;
  }
  // Draws the sprite under L into a target texture over black, then over white, and keeps
  // the premultiplied picture.
  bool Make(Picture& p, const Sprite& sp, Affine L, const SpriteBounds& b) {
    if (!SDL_RenderTargetSupported(r)) return false;
    const SDL_FPoint c[4] = {L(b.min), L({b.max.x, b.min.y}), L(b.max), L({b.min.x, b.max.y})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const SDL_FPoint& q : c) x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    if (!(x1 - x0 < kMostPicturePixels && y1 - y0 < kMostPicturePixels)) return false;
    // One pixel of margin all round; the pivot at a whole pixel, so copies land where shapes would.
    L.tx = std::floor(1 - x0);
    L.ty = std::floor(1 - y0);
    const int w = int(std::ceil(x1 + L.tx)) + 1, h = int(std::ceil(y1 + L.ty)) + 1;
    if (w <= 0 || h <= 0) return false;
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return false;
    Flush();
    SDL_Texture* before = SDL_GetRenderTarget(r);
    const int savedW = W, savedH = H;
    std::vector<uint32_t> over[2];
    bool ok = SDL_SetRenderTarget(r, target) == 0;
    W = w;
    H = h;
    for (int pass = 0; ok && pass < 2; ++pass) {
      const Uint8 v = pass ? 255 : 0;
      SDL_SetRenderDrawColor(r, v, v, v, 255);
      SDL_RenderClear(r);
      DrawSprite(sp, L, Color::white(), false);
      Flush();
      over[pass].resize(size_t(w) * size_t(h));
      ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, over[pass].data(), w * 4) == 0;
    }
    SDL_SetRenderTarget(r, before);
    SDL_DestroyTexture(target);
    W = savedW;
    H = savedH;
    if (!ok) return false;
    // Over black a pixel is its premultiplied colour; over white, that plus (1 - cover).
    p.rgba.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < p.rgba.size(); ++i) {
      const uint32_t k = over[0][i], wh = over[1][i];
      int clear = 0;
      for (int ch = 0; ch < 3; ++ch) clear = std::max(clear, int((wh >> (8 * ch)) & 255) - int((k >> (8 * ch)) & 255));
      const uint32_t cover = uint32_t(255 - std::clamp(clear, 0, 255));
      uint32_t px = cover << 24;
      for (int ch = 0; ch < 3; ++ch) px |= std::min((k >> (8 * ch)) & 255, cover) << (8 * ch);
      p.rgba[i] = px;
    }
    p.w = w;
    p.h = h;
    p.ox = L.tx;
    p.oy = L.ty;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w;) {
        const size_t at = size_t(y) * size_t(w) + size_t(x);
        const uint32_t a = p.rgba[at] >> 24;
        int n = 1;
        while (x + n < w && ((p.rgba[at + size_t(n)] >> 24) == 255) == (a == 255) && (p.rgba[at + size_t(n)] >> 24) != 0) ++n;
        if (a != 0) p.spans.push_back({y, x, n, at, a == 255});
        x += n;
      }
    if (!CopiesTextures()) return true;
    // Any other target copies a texture of the picture, blended as premultiplied colours.
    const SDL_BlendMode premultiplied =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    p.tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!p.tex || SDL_SetTextureBlendMode(p.tex, premultiplied) != 0 ||
        SDL_UpdateTexture(p.tex, nullptr, p.rgba.data(), w * 4) != 0) {
      if (p.tex) SDL_DestroyTexture(p.tex);
      p.tex = nullptr;
      return false;
    }
    p.rgba.clear();
    p.spans.clear();
    return true;
  }
  // Blends a picture into the software target with its pivot at (x, y): opaque runs are
  // copied, the others mixed; all clipped to the target.
  void Blend(const Picture& p, int x, int y, SDL_Color tint) {
    Flush();
    SDL_RenderFlush(r);  // what was queued before lies below
    if (SDL_MUSTLOCK(pixels) && SDL_LockSurface(pixels) != 0) return;
    auto* dst = static_cast<uint8_t*>(pixels->pixels);
    const int w = pixels->w, h = pixels->h;
    const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255;
    const uint32_t tr = tint.r, tg = tint.g, tb = tint.b;
    for (const Span& s : p.spans) {
      const int row = y + s.y;
      if (row < 0 || row >= h) continue;
      const int x0 = std::max(x + s.x, 0), x1 = std::min(x + s.x + s.n, w);
      if (x0 >= x1) continue;
      auto* out = reinterpret_cast<uint32_t*>(dst + size_t(row) * size_t(pixels->pitch)) + x0;
      const uint32_t* in = &p.rgba[s.at + size_t(x0 - x - s.x)];
      if (s.opaque && white) {
        std::memcpy(out, in, size_t(x1 - x0) * 4);
        continue;
      }
      for (int i = 0; i < x1 - x0; ++i) {
        uint32_t src = in[i];
        if (!white)
          src = (src & 0xFF000000u) | ((((src >> 16) & 255) * tb / 255) << 16) | ((((src >> 8) & 255) * tg / 255) << 8) |
                ((src & 255) * tr / 255);
        const uint32_t keep = 255 - (src >> 24), d = out[i];
        uint32_t o = 0xFF000000u & (src + (((d >> 24) * keep / 255) << 24));
        for (int ch = 0; ch < 3; ++ch) {
          const uint32_t v = ((src >> (8 * ch)) & 255) + ((d >> (8 * ch)) & 255) * keep / 255;
          o |= std::min(v, 255u) << (8 * ch);
        }
        out[i] = o;
      }
    }
    if (SDL_MUSTLOCK(pixels)) SDL_UnlockSurface(pixels);
  }
  // A sprite placed by m: copied from its picture when it has one, else drawn shape by shape.
  void PlacedSprite(const SpriteRef& ref, const Affine& m, const Color& tint) {
    const Sprite& sp = *ref;
    const SpriteBounds b = sp.Bounds();
    if (!OnScreen(b, m)) return;
    // A turn, a scale and perhaps a mirror; no shear.
    const bool plain = clip.empty() && Copyable(sp, tint) &&
                       std::fabs(m.a * m.c + m.b * m.d) <= 1e-4f * std::hypot(m.a, m.b) * std::hypot(m.c, m.d);
    float turn = 0;
    Picture* p = plain ? PictureOf(ref, m, b, &turn) : nullptr;
    if (!p) return DrawSprite(sp, m, tint, false);
    const int x = int(std::lround(m.tx - p->ox)), y = int(std::lround(m.ty - p->oy));
    const SDL_Color col = ToSdl(tint);
    if (!p->tex) return Blend(*p, x, y, col);
    if (turn != 0) {
      // The upright picture turned about the sprite's pivot.
      const float c = std::cos(turn), sn = std::sin(turn);
      auto at = [&](float px, float py) {
        const float dx = px - p->ox, dy = py - p->oy;
        return SDL_FPoint{m.tx + c * dx - sn * dy, m.ty + sn * dx + c * dy};
      };
      const float w = float(p->w), h = float(p->h);
      const SDL_FPoint q[4] = {at(0, 0), at(w, 0), at(w, h), at(0, h)};
      return TexturedQuad(Tex{p->tex, p->w, p->h, frame}, q, col);
    }
    Flush();
    SDL_SetTextureColorMod(p->tex, col.r, col.g, col.b);
    const SDL_Rect dst{x, y, p->w, p->h};
    SDL_RenderCopy(r, p->tex, nullptr, &dst);
  }
  void Ellipse(const Affine& m, Vector2 half, SDL_Color col) {
    float px = m.scale() * std::sqrt((half.x * half.x + half.y * half.y) * 0.5f) * 2 * Mathf::PI;
    int n = Pieces(px, 12, 128);
    outline.clear();
    for (int i = 0; i < n; ++i) {
      float t = 2 * Mathf::PI * float(i) / float(n);
      outline.push_back(m({half.x * std::cos(t), half.y * std::sin(t)}));
    }
    Fan(m({0, 0}), col);
  }
  void RoundedRect(const Affine& m, Vector2 half, float radius, SDL_Color col) {
    float rad = std::clamp(radius, 0.f, std::min(half.x, half.y));
    int seg = rad > 0 ? Pieces(m.scale() * rad * Mathf::PI * 0.5f, 1, 32) : 0;
    outline.clear();
    const Vector2 corners[4] = {{half.x - rad, half.y - rad}, {-half.x + rad, half.y - rad},
                                {-half.x + rad, -half.y + rad}, {half.x - rad, -half.y + rad}};
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i <= seg; ++i) {
        float t = (float(c) + (seg ? float(i) / float(seg) : 0.f)) * Mathf::PI * 0.5f;
        outline.push_back(m(corners[c] + Vector2{rad * std::cos(t), rad * std::sin(t)}));
      }
    Fan(m({0, 0}), col);
  }
  void Polygon(const Affine& m, const std::vector<Vector2>& pts, SDL_Color col) {
    poly.clear();
    for (Vector2 p : pts)
      if (std::isfinite(p.x) && std::isfinite(p.y)) poly.push_back(p);
    if (!Triangulate(poly, tris)) {
      if (poly.size() < 3) return;
      tris.clear();  // not simple: a fan is the best guess
      for (size_t i = 1; i + 1 < poly.size(); ++i) tris.insert(tris.end(), {0, int(i), int(i + 1)});
    }
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
      Tri(m(poly[size_t(tris[i])]), m(poly[size_t(tris[i + 1])]), m(poly[size_t(tris[i + 2])]), col);
  }
  // A quad of size w x h centred on the origin of m, showing t.
  void Quad(const Affine& m, const Tex& t, float w, float h, SDL_Color col) {
    const SDL_FPoint q[4] = {m({-w / 2, h / 2}), m({w / 2, h / 2}), m({w / 2, -h / 2}), m({-w / 2, -h / 2})};
    TexturedQuad(t, q, col);
  }
  void Emoji(const Affine& m, const SpriteShape& s, const Color& tint, const std::string& spriteName) {
    Vector2 box = {std::fabs(s.size.x), std::fabs(s.size.y)};
    if (const Tex* t = EmojiTexture(s.text)) {
      float k = std::min(box.x / float(t->w), box.y / float(t->h));
      Quad(m, *t, float(t->w) * k, float(t->h) * k, ToSdl(s.color * tint));
      return;
    }
    // No colour glyph: a disc with the first letter of the sprite's name.
    float radius = std::min(box.x, box.y) * 0.5f;
    Ellipse(m, {radius, radius}, ToSdl(Color{0.98f, 0.78f, 0.25f, 1} * s.color * tint));
    char letter = spriteName.empty() ? '?' : spriteName[0];
    if (!std::isalnum(static_cast<unsigned char>(letter))) letter = '?';
    if (const Tex* t = TextTexture(kFallbackLetterPx, std::string(1, char(std::toupper(letter))))) {
      float k = radius * 1.2f / float(t->h);
      Quad(m, *t, float(t->w) * k, float(t->h) * k, ToSdl(Color{0.2f, 0.15f, 0.1f, 1} * tint));
    }
  }
  // False when the box lies wholly off the target (or absurdly far beyond it).
  bool OnScreen(const SpriteBounds& b, const Affine& m) const {
    SDL_FPoint c[4] = {m(b.min), m({b.max.x, b.min.y}), m(b.max), m({b.min.x, b.max.y})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    if (x1 < 0 || y1 < 0 || x0 > float(W) || y0 > float(H) || !std::isfinite(x0 + x1 + y0 + y1)) return false;
    return !(x0 < -kFarPixels || y0 < -kFarPixels || x1 > float(W) + kFarPixels || y1 > float(H) + kFarPixels);
  }
  void DrawSprite(const Sprite& sp, const Affine& m, const Color& tint, bool cull = true) {
    if (cull && !OnScreen(sp.Bounds(), m)) return;
    for (const SpriteShape& s : sp.shapes) {
      // A shape of sizes that are not numbers leaves the sprite's box empty, so it is caught here.
      if (!Finite(s.center) || !Finite(s.size) || !Finite(s.rotation) || !Finite(s.cornerRadius)) continue;
      Affine sm = m * Affine::Place(s.center, s.rotation);
      SDL_Color col = ToSdl(s.color * tint);
      switch (s.kind) {
        case SpriteShape::Kind::Ellipse: Ellipse(sm, s.size * 0.5f, col); break;
        case SpriteShape::Kind::RoundedRect: RoundedRect(sm, s.size * 0.5f, s.cornerRadius, col); break;
        case SpriteShape::Kind::Polygon: Polygon(sm, s.points, col); break;
        case SpriteShape::Kind::Emoji: Emoji(sm, s, tint, sp.name); break;
      }
    }
  }

  void Text(const DrawList::Command& cmd) {
    int px = int(std::lround(cmd.fontSize));
    TTF_Font* f = Fonts::Get().Text(px);
    if (!f) return;
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
      size_t nl = cmd.text.find('\n', start);
      std::string line = cmd.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (cmd.wrap && cmd.rect.width > 0) {
        std::string cur;
        size_t i = 0;
        while (i <= line.size()) {
          size_t sp = line.find(' ', i);
          if (sp == std::string::npos) sp = line.size();
          std::string word = line.substr(i, sp - i);
          std::string next = cur.empty() ? word : cur + " " + word;
          int w = 0, h = 0;
          TTF_SizeUTF8(f, next.c_str(), &w, &h);
          if (float(w) > cmd.rect.width && !cur.empty()) {
            lines.push_back(cur);
            cur = word;
          } else {
            cur = next;
          }
          i = sp + 1;
        }
        lines.push_back(cur);
      } else {
        lines.push_back(line);
      }
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    float skip = float(TTF_FontLineSkip(f));
    float total = skip * float(lines.size());
    float top = float(H) - (cmd.rect.y + cmd.rect.height);
    float y = cmd.valign == DrawList::VAlign::Top      ? top
              : cmd.valign == DrawList::VAlign::Middle ? top + (cmd.rect.height - total) * 0.5f
                                                       : top + cmd.rect.height - total;
    SDL_Color col = ToSdl(cmd.color);
    for (const std::string& line : lines) {
      if (!line.empty())
        if (const Tex* t = TextTexture(px, line)) {
          float w = float(t->w), h = float(t->h);
          float x = cmd.halign == DrawList::HAlign::Left     ? cmd.rect.x
                    : cmd.halign == DrawList::HAlign::Center ? cmd.rect.x + (cmd.rect.width - w) * 0.5f
                                                             : cmd.rect.x + cmd.rect.width - w;
          x = std::round(x);
          float yy = std::round(y);
          const SDL_FPoint q[4] = {{x, yy}, {x + w, yy}, {x + w, yy + h}, {x, yy + h}};
          TexturedQuad(*t, q, col);
        }
      y += skip;
    }
  }

  // SDL's top-down rectangle of a screen-space one.
  SDL_FRect Sdl(const ScreenRect& rc) const { return {rc.x, float(H) - rc.y - rc.height, rc.width, rc.height}; }
  void SolidRect(const SDL_FRect& q, SDL_Color col) {
    SDL_FPoint a{q.x, q.y}, b{q.x + q.w, q.y}, c{q.x + q.w, q.y + q.h}, d{q.x, q.y + q.h};
    Tri(a, b, c, col);
    Tri(a, c, d, col);
  }
  void Screen(const DrawList& l) {
    for (const DrawList::Command& cmd : l.commands()) {
      const ScreenRect& rc = cmd.rect;
      if (!(std::fabs(rc.x) + std::fabs(rc.y) + std::fabs(rc.width) + std::fabs(rc.height) < kFarPixels)) continue;
      if (!(rc.width > 0 && rc.height > 0) && cmd.kind != DrawList::Command::Kind::Text) continue;
      switch (cmd.kind) {
        case DrawList::Command::Kind::Rect: SolidRect(Sdl(rc), ToSdl(cmd.color)); break;
        case DrawList::Command::Kind::Image:
          if (const Tex* t = ImageTexture(cmd.image)) {
            SDL_FRect q = Sdl(rc);
            const SDL_FPoint c[4] = {{q.x, q.y}, {q.x + q.w, q.y}, {q.x + q.w, q.y + q.h}, {q.x, q.y + q.h}};
            TexturedQuad(*t, c, ToSdl(cmd.color));
          }
          break;
        case DrawList::Command::Kind::Sprite: SpriteCmd(cmd); break;
        case DrawList::Command::Kind::Text: Text(cmd); break;
      }
    }
    Flush();
  }
  void SpriteOrRect(const DrawList::Command& cmd) {
    if (!cmd.sprite) {
      SolidRect(Sdl(cmd.rect), ToSdl(cmd.color));
      return;
    }
    SpriteBounds b = cmd.sprite->Bounds();
    Vector2 bs = b.size();
    if (!(bs.x > 0 && bs.y > 0)) return;
    const ScreenRect& rc = cmd.rect;
    Affine m;
    m.a = rc.width / bs.x;
    m.d = -rc.height / bs.y;
    m.tx = rc.x - b.min.x * m.a;
    m.ty = float(H) - rc.y - b.min.y * m.d;
    PlacedSprite(cmd.sprite, m, cmd.color);
  }
  void SpriteCmd(const DrawList::Command& cmd) {
    float f = cmd.fillAmount;
    if (!(f > 0)) return;
    if (f >= 1) return SpriteOrRect(cmd);
    Flush();
    SDL_FRect q = Sdl(cmd.rect);
    switch (cmd.fill) {
      case DrawList::Fill::Horizontal:  // x <= left + f w
        clip = {{-1, 0, q.x + q.w * f}};
        SpriteOrRect(cmd);
        break;
      case DrawList::Fill::Vertical:  // y >= bottom - f h (y runs down)
        clip = {{0, 1, -(q.y + q.h - q.h * f)}};
        SpriteOrRect(cmd);
        break;
      case DrawList::Fill::Radial: {
        // Clockwise from the top about the centre, in wedges of at most half a turn, each the
        // meeting of two half-planes through the centre.
        SDL_FPoint c{q.x + q.w * 0.5f, q.y + q.h * 0.5f};
        auto wedge = [&](float from, float to) {  // turns, clockwise from the top
          float a0 = from * 2 * Mathf::PI, a1 = to * 2 * Mathf::PI;
          SDL_FPoint d0{std::sin(a0), -std::cos(a0)}, d1{std::sin(a1), -std::cos(a1)};
          HalfPlane h0{-d0.y, d0.x, 0}, h1{d1.y, -d1.x, 0};
          h0.k = -(h0.nx * c.x + h0.ny * c.y);
          h1.k = -(h1.nx * c.x + h1.ny * c.y);
          clip = {h0, h1};
          SpriteOrRect(cmd);
          Flush();
        };
        wedge(0, std::min(f, 0.5f));
        if (f > 0.5f) wedge(0.5f, f);
        break;
      }
    }
    Flush();
    clip.clear();
  }
};

Renderer2D::Renderer2D(SDL_Renderer* target, SDL_Surface* pixels) : impl_(std::make_unique<Impl>(target, pixels)) {}
Renderer2D::~Renderer2D() = default;

void Renderer2D::DrawFrame(int width, int height) {
  Impl& m = *impl_;
  if (!m.r || width <= 0 || height <= 0) return;
  ++m.frame;
  Camera::SetScreenSize(width, height);
  m.W = width;
  m.H = height;
  SDL_RenderSetClipRect(m.r, nullptr);
  SDL_SetRenderDrawBlendMode(m.r, SDL_BLENDMODE_BLEND);
  Camera* cam = Camera::main();
  SDL_Color bg = ToSdl(cam ? cam->backgroundColor.WithAlpha(1) : Color::black());
  SDL_SetRenderDrawColor(m.r, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(m.r);
  if (cam) DrawWorld(*cam, width, height);
  m.list.Reset(width, height);
  ScreenOverlays::Fill(m.list);
  DrawScreen(m.list);
  m.Evict();
}

void Renderer2D::DrawWorld(const Camera& camera, int width, int height) {
  Impl& m = *impl_;
  m.W = width;
  m.H = height;
  // Only what lands on the target is collected and sorted: a world's renderers that are off
  // screen cost their placement and no more.
  // Rising sortingOrder, then falling depth along the camera's sort axis, then the order the
  // objects were made in (and their renderers).
  struct Item {
    const SpriteRenderer* r;
    int order;
    float depth;
    uint64_t object, self;
    Affine a;
    bool operator<(const Item& o) const {
      if (order != o.order) return order < o.order;
      if (depth != o.depth) return depth > o.depth;
      return object != o.object ? object < o.object : self < o.self;
    }
  };
  const Vector2 axis = camera.transparencySortAxis;
  const bool byAxis = (axis.x != 0 || axis.y != 0) && std::isfinite(axis.x) && std::isfinite(axis.y);
  std::vector<Item> items;
  items.reserve(SpriteRenderer::Live().size());
  Vector3 eye = camera.transform().position();
  // As Camera::pixelsPerUnit, for this target's height (a size that is not a number counts as tiny).
  float ppu = float(height) / (2 * (camera.orthographicSize > 1e-4f ? camera.orthographicSize : 1e-4f));
  const Sprite* boundsOf = nullptr;  // most renderers share a few sprites: their box is worked out once
  SpriteBounds bounds;
  for (const SpriteRenderer* s : SpriteRenderer::Live()) {
    if (!s->visible() || s->gameObject().destroying()) continue;
    const Sprite& sp = *s->sprite;
    Matrix4x4 w = s->transform().localToWorldMatrix();
    float fx = (s->flipX ? -1.f : 1.f) / sp.pixelsPerUnit, fy = (s->flipY ? -1.f : 1.f) / sp.pixelsPerUnit;
    Affine a;
    a.a = ppu * w.m[0] * fx;
    a.b = -ppu * w.m[1] * fx;
    a.c = ppu * w.m[4] * fy;
    a.d = -ppu * w.m[5] * fy;
    a.tx = (w.m[12] - eye.x) * ppu + float(width) * 0.5f;
    a.ty = float(height) * 0.5f - (w.m[13] - eye.y) * ppu;
    if (boundsOf != &sp) {
      boundsOf = &sp;
      bounds = sp.Bounds();
    }
    if (!m.OnScreen(bounds, a)) continue;
    float depth = 0;
    if (byAxis) {
      const Vector3 p = s->transform().position();
      depth = p.x * axis.x + p.y * axis.y;
      if (!std::isfinite(depth)) depth = 0;  // a strict order needs a number
    }
    items.push_back({s, s->sortingOrder, depth, s->gameObject().instanceId(), s->instanceId(), a});
  }
  std::sort(items.begin(), items.end());
  for (const Item& it : items) m.PlacedSprite(it.r->sprite, it.a, it.r->color);
  m.Flush();
}

void Renderer2D::DrawScreen(const DrawList& list) {
  impl_->W = list.width();
  impl_->H = list.height();
  impl_->Screen(list);
}
