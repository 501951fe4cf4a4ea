#include "scenes/ArtEmoji.h"

#include <iterator>

namespace {
struct Glyph {
  const char* name;
  const char* utf8;
};

// One code point each, so every glyph is a single picture of the emoji font.
constexpr Glyph kGlyphs[] = {
    {"SmileEmoji", "\U0001F60A"},  {"LoveEyesEmoji", "\U0001F60D"}, {"HeartsEmoji", "\U0001F970"},
    {"LaughEmoji", "\U0001F602"},  {"YumEmoji", "\U0001F60B"},      {"HeartEmoji", "\U0001F496"},
    {"NoteEmoji", "\U0001F3B5"},   {"StarEmoji", "\U00002B50"},     {"ThumbsEmoji", "\U0001F44D"},
    {"SleepyEmoji", "\U0001F634"},
};

// 400 sprite pixels tall: at a bubble's scale of 0.15 an emoji is 0.6 world units.
constexpr float kGlyphPixels = 400;
}  // namespace

void RegisterEmojiArt() {
  for (const Glyph& g : kGlyphs) {
    Sprite s;
    s.name = g.name;
    s.shapes = {SpriteShape::Emoji(g.utf8, {0, 0}, kGlyphPixels)};
    SpriteRegistry::Register(g.name, std::move(s));
  }
}

std::vector<SpriteRef> EmojiSprites() {
  if (!SpriteRegistry::Has(kGlyphs[0].name)) RegisterEmojiArt();
  std::vector<SpriteRef> out;
  out.reserve(std::size(kGlyphs));
  for (const Glyph& g : kGlyphs)
    if (SpriteRef s = SpriteRegistry::Get(g.name)) out.push_back(std::move(s));
  return out;
}
