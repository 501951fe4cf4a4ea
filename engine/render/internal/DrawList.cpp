/*
 * Records drawing requests as commands, added in call order, and lets registered sources add
 * theirs through ScreenOverlays. Sources are kept sorted by order, and Fill calls them from the
 * lowest to the highest with the same list.
 */
#include "engine/render/internal/DrawList.h"

#include <algorithm>
#include <cmath>

namespace {
float Clamp01OrZero(float v) { return v > 0 ? std::min(v, 1.f) : 0.f; }  // NaN gives 0
}  // namespace

void DrawList::FillRect(ScreenRect r, Color c) {
  Command cmd;
  cmd.kind = Command::Kind::Rect;
  cmd.rect = r;
  cmd.color = c;
  commands_.push_back(std::move(cmd));
}

void DrawList::ImageRect(ScreenRect r, std::shared_ptr<const PixelImage> image, Color c) {
  if (!image) return;
  Command cmd;
  cmd.kind = Command::Kind::Image;
  cmd.rect = r;
  cmd.color = c;
  cmd.image = std::move(image);
  commands_.push_back(std::move(cmd));
}

void DrawList::SpriteRect(ScreenRect r, SpriteRef sprite, Color c, float fillAmount, Fill fill) {
  Command cmd;
  cmd.kind = Command::Kind::Sprite;
  cmd.rect = r;
  cmd.color = c;
  cmd.sprite = std::move(sprite);
  cmd.fillAmount = Clamp01OrZero(fillAmount);
  cmd.fill = fill;
  commands_.push_back(std::move(cmd));
}

void DrawList::Text(ScreenRect r, std::string text, float fontSize, Color c, HAlign h, VAlign v,
                    bool wrap) {
  if (text.empty()) return;
  Command cmd;
  cmd.kind = Command::Kind::Text;
  cmd.rect = r;
  cmd.color = c;
  cmd.text = std::move(text);
  // A size of 1000 becomes 400 and 0 becomes 1, while NaN or infinity becomes 14.
  cmd.fontSize = std::isfinite(fontSize) ? std::clamp(fontSize, 1.f, 400.f) : 14.f;
  cmd.halign = h;
  cmd.valign = v;
  cmd.wrap = wrap;
  commands_.push_back(std::move(cmd));
}

namespace {
struct SourceEntry {
  int id;
  int order;
  ScreenOverlays::Source fn;
};
// The vector is made on first use, so a source can be added even while other statics are being set
// up.
std::vector<SourceEntry>& Sources() {
  static std::vector<SourceEntry> s;
  return s;
}
int nextSourceId = 1;
}  // namespace

int ScreenOverlays::Add(Source s, int order) {
  auto& v = Sources();
  int id = nextSourceId++;
  // upper_bound places the new source after those of equal order, so they run in the order they
  // were added. Ids are not reused, so an old id cannot match a newer source.
  auto at = std::upper_bound(v.begin(), v.end(), order,
                             [](int o, const SourceEntry& e) { return o < e.order; });
  v.insert(at, {id, order, std::move(s)});
  return id;
}

void ScreenOverlays::Remove(int id) {
  auto& v = Sources();
  v.erase(std::remove_if(v.begin(), v.end(), [id](const SourceEntry& e) { return e.id == id; }), v.end());
}

void ScreenOverlays::Fill(DrawList& list) {
  // A source may add or remove sources: removed ones are not called, added ones wait a frame.
  std::vector<int> ids;
  for (auto& e : Sources()) ids.push_back(e.id);
  for (int id : ids) {
    auto& v = Sources();
    auto it = std::find_if(v.begin(), v.end(), [id](const SourceEntry& e) { return e.id == id; });
    if (it == v.end() || !it->fn) continue;
    // The function is copied before the call, because the source may remove itself or add others,
    // which would destroy or move the stored one while it runs.
    auto fn = it->fn;
    fn(list);
  }
}
