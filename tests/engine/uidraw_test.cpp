/*
 * Checks how the interface of a scene becomes draw commands and pixels. The fixture builds one
 * canvas and hangs images, texts and buttons on it. Most tests then have UiDraw fill a DrawList
 * directly and compare the resulting commands: their order, colours, rectangles and fill. Two
 * tests go the whole way instead, installing UiDraw, rendering into an Offscreen and reading
 * pixels back. Installation and the sprite registry are shared by the whole process, so the
 * fixture resets both around each test.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Offscreen.h"
#include "engine/render/Sprite.h"
#include "engine/render/internal/DrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDraw.h"
#include "support/World.h"

namespace {
using Cmd = DrawList::Command;

// Compares red, green and blue only, each within tol inclusive; alpha is ignored, so it suits
// pixels already blended onto a background.
bool Close(Color32 a, Color32 b, int tol = 8) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// One canvas; elements are placed by their bottom-left corner in canvas units.
class UiDrawTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    SpriteRegistry::Clear();
    canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
  }
  // Runs after tests that never installed UiDraw and after one that has already uninstalled it, so
  // Uninstall has to work in those cases too. Without it, an installed UiDraw would go on drawing
  // in the next test's frames.
  void TearDown() override {
    UiDraw::Uninstall();
    SpriteRegistry::Clear();
    WorldTest::TearDown();
  }
  // A null parent means the fixture's canvas. With a parent given, r counts from that parent's
  // bottom-left corner, not from the canvas's.
  SceneObject* Element(const std::string& name, Rect r, SceneObject* parent = nullptr) {
    auto* o = SceneObject::Create(name, &(parent ? parent : canvas)->transform());
    auto* t = o->AddComponent<RectTransform>();
    // With both anchors and the pivot at the corner, anchoredPosition is a plain offset and
    // sizeDelta is the size itself. Anchors set apart would add a share of the parent's size to
    // it.
    t->anchorMin = t->anchorMax = t->pivot = {0, 0};
    t->anchoredPosition = {r.x, r.y};
    t->sizeDelta = {r.width, r.height};
    return o;
  }
  Image* ImageEl(const std::string& name, Rect r, Color c, SceneObject* parent = nullptr) {
    auto* i = Element(name, r, parent)->AddComponent<Image>();
    i->color = c;
    return i;
  }
  Text* TextEl(const std::string& name, Rect r, const std::string& s, SceneObject* parent = nullptr) {
    auto* t = Element(name, r, parent)->AddComponent<Text>();
    t->text = s;
    t->color = Color::white();
    return t;
  }
  // Needs neither Install nor an Offscreen. The default target has the size of the canvas in its
  // own units, so one unit is one pixel; other sizes are passed to test scaling. The commands are
  // returned by value because the list dies here.
  static std::vector<Cmd> Commands(int w = 540, int h = 960) {
    DrawList l(w, h);
    UiDraw::Fill(l);
    return l.commands();
  }
  SceneObject* canvas = nullptr;
};

// Offscreen: what the player sees, at half the canvas's size.
TEST_F(UiDrawTest, ImageAndTextLandWhereTheyMustInAnOffscreenFrame) {
  // At half size the panel covers 50..150 by 300..350 pixels, with y counted upwards from the
  // bottom.
  ImageEl("Panel", {100, 600, 200, 100}, Color::red());
  TextEl("Title", {40, 200, 460, 80}, "HELLO")->fontSize = 40;
  UiDraw::Install();
  UiDraw::Install();  // once is enough: a second install draws nothing twice
  Offscreen off(270, 480);
  ASSERT_TRUE(off.ok());
  off.Render();

  const Color32 red{255, 0, 0, 255}, black{0, 0, 0, 255};
  EXPECT_TRUE(Close(off.ReadPixel(100, 325), red));   // the panel's centre, scaled by 1/2
  EXPECT_TRUE(Close(off.ReadPixel(52, 302), red));    // just inside its corners
  EXPECT_TRUE(Close(off.ReadPixel(148, 348), red));
  EXPECT_TRUE(Close(off.ReadPixel(47, 325), black));  // just outside
  EXPECT_TRUE(Close(off.ReadPixel(100, 353), black));

  // The text is centred in its rectangle (20..250 x 100..140 in pixels) and white.
  int ink = 0, white = 0;
  // The bounds start inside out, so the first inked pixel sets both. With no ink at all, the count
  // below fails.
  float x0 = 1e9f, x1 = -1e9f;
  // Scans 20 rows beyond the text's rectangle on either side, so spilled ink is noticed, yet stays
  // well below the panel, which starts at row 300.
  for (int y = 80; y < 160; ++y)
    for (int x = 0; x < 270; ++x) {
      Color32 p = off.ReadPixel(float(x), float(y));
      // The wide tolerance treats the faintest edge pixels of the glyphs as background.
      if (Close(p, black, 40)) continue;
      ++ink;
      if (Close(p, {255, 255, 255, 255}, 10)) ++white;
      x0 = std::min(x0, float(x)), x1 = std::max(x1, float(x));
      EXPECT_TRUE(y >= 100 && y < 140) << "ink at " << x << "," << y;
    }
  EXPECT_GT(ink, 60);
  EXPECT_GT(white, 10);
  // The middle of the rectangle is (20 + 250) / 2 = 135; the outermost inked columns should lie
  // evenly around it.
  EXPECT_NEAR((x0 + x1) / 2, 135, 4);

  UiDraw::Uninstall();
  off.Render();
  EXPECT_TRUE(Close(off.ReadPixel(100, 325), black));
}

TEST_F(UiDrawTest, HalfTransparentImageIsBlendedOnce) {
  ImageEl("Veil", {0, 0, 540, 960}, Color(1, 1, 1, 0.5f));
  UiDraw::Install();
  UiDraw::Install();
  Offscreen off(54, 96);
  ASSERT_TRUE(off.ok());
  off.Render();
  // White at half alpha over black gives 255 * 0.5, about 128. Blended twice it would give about
  // 191, far outside the tolerance of 3.
  EXPECT_TRUE(Close(off.ReadPixel(27, 48), {128, 128, 128, 255}, 3));
}

TEST_F(UiDrawTest, OnlyActiveEnabledElementsWithSomethingToShowAreDrawn) {
  ImageEl("Shown", {0, 0, 10, 10}, Color::red());
  ImageEl("Disabled", {0, 0, 10, 10}, Color::red())->SetEnabled(false);
  ImageEl("Inactive", {0, 0, 10, 10}, Color::red())->gameObject().SetActive(false);
  auto* parent = Element("HiddenParent", {0, 0, 50, 50});
  ImageEl("UnderInactive", {0, 0, 10, 10}, Color::red(), parent);
  // The child's own switch is never touched, so only its parent can keep it from being drawn.
  parent->SetActive(false);
  ImageEl("Clear", {0, 0, 10, 10}, Color::clear());
  TextEl("Empty", {0, 0, 10, 10}, "");
  TextEl("Label", {0, 0, 10, 10}, "ok");
  SceneObject::Create("NoCanvas")->AddComponent<Image>();  // outside any canvas: not interface

  auto cmds = Commands();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].kind, Cmd::Kind::Sprite);
  EXPECT_EQ(cmds[1].kind, Cmd::Kind::Text);
  EXPECT_EQ(cmds[1].text, "ok");
}

TEST_F(UiDrawTest, CanvasGroupAlphasMultiplyDownTheHierarchy) {
  auto* outer = Element("Outer", {0, 0, 540, 960});
  outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
  auto* inner = Element("Inner", {0, 0, 100, 100}, outer);
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  ImageEl("Face", {0, 0, 10, 10}, Color(1, 1, 1, 0.8f), inner);
  TextEl("Words", {0, 0, 10, 10}, "hi", inner);
  auto* gone = Element("Gone", {0, 0, 10, 10});
  // Zero alpha has to drop the command altogether, not leave a transparent one: the count below
  // expects only Face and Words.
  gone->AddComponent<CanvasGroup>()->alpha = 0;
  ImageEl("Invisible", {0, 0, 10, 10}, Color::white(), gone);

  auto cmds = Commands();
  ASSERT_EQ(cmds.size(), 2u);
  // Face: 0.8 * 0.5 * 0.5 = 0.2. Words starts from opaque white: 1 * 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(cmds[0].color.a, 0.2f, 1e-5);
  EXPECT_NEAR(cmds[1].color.a, 0.25f, 1e-5);
}

// A button tints its picture and label and the pictures below it: darker while held down,
// grey and half transparent while it cannot act (itself or through a CanvasGroup above it).
TEST_F(UiDrawTest, AButtonTintsWhatItIsMadeOfByItsState) {
  // A face that is not white shows that the tint multiplies the colour instead of replacing it:
  // held down, its green is 0.8 * 0.78 = 0.624.
  Image* face = ImageEl("Buy", {0, 0, 200, 80}, Color(1, 0.8f, 0.2f, 1));
  auto* button = face->gameObject().AddComponent<Button>();
  TextEl("BuyLabel", {0, 0, 200, 80}, "Buy", &face->gameObject());
  ImageEl("BuyIcon", {0, 0, 20, 20}, Color::white(), &face->gameObject());
  ImageEl("Beside", {300, 0, 20, 20}, Color::white());
  auto* group = Element("Group", {0, 0, 540, 960});
  auto* groupButton = ImageEl("InGroup", {0, 300, 100, 50}, Color::white(), group)->gameObject().AddComponent<Button>();

  auto colors = [] {
    std::vector<Color> out;
    for (const Cmd& c : Commands()) out.push_back(c.color);
    return out;
  };
  const float pr = 0.78f;
  // The cases run in order on the same scene and each set() builds on what the earlier ones left,
  // so they cannot be reordered freely. The third relies on the button still being held from the
  // second.
  struct Case {
    const char* what;
    std::function<void()> set;
    Color faceTint, groupTint;
  };
  const Case cases[] = {
      {"at rest", [] {}, Color::white(), Color::white()},
      {"held down", [&] { button->SetHeldDown(true); }, Color(pr, pr, pr, 1), Color::white()},
      {"not interactable, even held", [&] { button->interactable = false; }, Color(pr, pr, pr, 0.5f),
       Color::white()},
      {"in a group that is not interactable",
       [&] {
         // Undoes the two cases before, so that only the group's state is left to cause a tint.
         button->interactable = true;
         button->SetHeldDown(false);
         group->AddComponent<CanvasGroup>()->interactable = false;
       },
       Color::white(), Color(pr, pr, pr, 0.5f)},
      {"switched off: no tint", [&] { groupButton->SetEnabled(false); }, Color::white(), Color::white()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    auto got = colors();
    // Tints never add or remove commands; even a disabled button leaves its picture drawn. Group
    // has nothing to show and adds none.
    ASSERT_EQ(got.size(), 5u);
    // In drawing order: Buy, BuyLabel, BuyIcon, Beside, InGroup. Beside stays white throughout, as
    // it is not under a button.
    const Color want[] = {Color(1, 0.8f, 0.2f, 1) * c.faceTint, Color::white() * c.faceTint,
                          Color::white() * c.faceTint, Color::white(), c.groupTint};
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].r, want[i].r, 1e-5) << i;
      EXPECT_NEAR(got[i].g, want[i].g, 1e-5) << i;
      EXPECT_NEAR(got[i].a, want[i].a, 1e-5) << i;
    }
  }
}

TEST_F(UiDrawTest, FillMethodSpriteAndSizeScaleWithTheTarget) {
  Sprite s;
  s.shapes.push_back(SpriteShape::Circle({0, 0}, 10, Color::white()));
  // Registered once, before the loop: the sprite is expected to outlive the Engine::Reset of each
  // case.
  SpriteRef heart = SpriteRegistry::Register("Heart", s);
  struct Case {
    const char* what;
    std::string sprite;
    FillMethod method;
    float amount;
    SpriteRef wantSprite;
    float wantAmount;
    DrawList::Fill wantFill;
  };
  const Case cases[] = {
      {"simple ignores the amount", "Heart", FillMethod::None, 0.3f, heart, 1, DrawList::Fill::Horizontal},
      {"horizontal", "", FillMethod::Horizontal, 0.3f, nullptr, 0.3f, DrawList::Fill::Horizontal},
      {"radial", "Heart", FillMethod::Radial, 0.75f, heart, 0.75f, DrawList::Fill::Radial},
      {"unknown sprite is a plain rectangle", "Nope", FillMethod::None, 1, nullptr, 1, DrawList::Fill::Horizontal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    // The reset ends the old scene, so the fixture's pointer must be renewed before ImageEl uses
    // it as the parent.
    canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* img = ImageEl("I", {10, 20, 30, 40}, Color::blue());
    img->sprite = c.sprite;
    img->fillMethod = c.method;
    img->SetFillAmount(c.amount);
    // Twice the canvas's size, so {10, 20, 30, 40} must come out as {20, 40, 60, 80}.
    auto cmds = Commands(1080, 1920);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].sprite, c.wantSprite);
    EXPECT_FLOAT_EQ(cmds[0].fillAmount, c.wantAmount);
    EXPECT_EQ(cmds[0].fill, c.wantFill);
    EXPECT_EQ(cmds[0].color, Color::blue());
    EXPECT_FLOAT_EQ(cmds[0].rect.x, 20);
    EXPECT_FLOAT_EQ(cmds[0].rect.y, 40);
    EXPECT_FLOAT_EQ(cmds[0].rect.width, 60);
    EXPECT_FLOAT_EQ(cmds[0].rect.height, 80);
  }
}

TEST_F(UiDrawTest, TextKeepsItsAlignmentAndScalesItsFont) {
  using H = DrawList::HAlign;
  using V = DrawList::VAlign;
  struct Case {
    TextAnchor anchor;
    H h;
    V v;
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, H::Left, V::Top},         {TextAnchor::UpperCenter, H::Center, V::Top},
      {TextAnchor::UpperRight, H::Right, V::Top},       {TextAnchor::MiddleLeft, H::Left, V::Middle},
      {TextAnchor::MiddleCenter, H::Center, V::Middle}, {TextAnchor::MiddleRight, H::Right, V::Middle},
      {TextAnchor::LowerLeft, H::Left, V::Bottom},      {TextAnchor::LowerCenter, H::Center, V::Bottom},
      {TextAnchor::LowerRight, H::Right, V::Bottom},
  };
  Text* t = TextEl("T", {0, 0, 200, 50}, "Coins: 12");
  t->fontSize = 30;
  t->color = Color::yellow();
  for (const Case& c : cases) {
    t->alignment = c.anchor;
    // Half the canvas's size: font size 30 becomes 15 and the width of 200 becomes 100.
    auto cmds = Commands(270, 480);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].halign, c.h) << int(c.anchor);
    EXPECT_EQ(cmds[0].valign, c.v) << int(c.anchor);
    EXPECT_FLOAT_EQ(cmds[0].fontSize, 15);
    EXPECT_EQ(cmds[0].text, "Coins: 12");
    EXPECT_EQ(cmds[0].color, Color::yellow());
    EXPECT_TRUE(cmds[0].wrap);
    EXPECT_FLOAT_EQ(cmds[0].rect.width, 100);
  }
}

TEST_F(UiDrawTest, CanvasesDrawInSortingOrderWithTheirOwnUnits) {
  ImageEl("Back", {0, 0, 10, 10}, Color::red());
  auto* front = SceneObject::Create("Front");
  front->AddComponent<Canvas>()->sortingOrder = -1;  // drawn first in spite of coming later
  // This canvas has units half as large: 1080 of them span the 540 pixels of the target, so Big
  // comes out as 540 x 480. Measured in the other canvas's units it would be 1080 x 960.
  front->GetComponent<Canvas>()->referenceResolution = {1080, 1920};
  auto* o = SceneObject::Create("Big", &front->transform());
  auto* r = o->AddComponent<RectTransform>();
  r->anchorMin = r->anchorMax = r->pivot = {0, 0};
  r->sizeDelta = {1080, 960};  // the lower half of its canvas
  o->AddComponent<Image>()->color = Color::green();

  auto cmds = Commands();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].color, Color::green());
  EXPECT_FLOAT_EQ(cmds[0].rect.width, 540);
  EXPECT_FLOAT_EQ(cmds[0].rect.height, 480);
  EXPECT_EQ(cmds[1].color, Color::red());
}
}  // namespace
