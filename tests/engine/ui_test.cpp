/*
 * Builds small element trees on a 540 x 960 canvas and checks how the UI code lays them out, finds
 * what lies under a point, and decides whether a button may be pressed or where a joystick points.
 * Everything is asked for directly, without stepping frames, so each answer has to reflect the
 * current state of the components at once. The fixture's helpers place elements by their
 * bottom-left corner, so the test points can be compared with the rectangles by simple addition.
 * Coordinates start at the bottom left of the screen, with y pointing up.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "support/World.h"

namespace {
// A screen canvas and a helper that places elements on it.
class UiTest : public WorldTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, so that the canvas is created in the world it prepares.
    WorldTest::SetUp();
    canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
  }
  // An element of the given size whose bottom-left corner sits at `at` of its parent's rectangle.
  SceneObject* Element(const std::string& name, Vector2 at, Vector2 size, SceneObject* parent = nullptr) {
    // Without a parent the element goes straight onto the canvas. Later siblings are drawn over
    // earlier ones, so the order of these calls matters to the hit tests.
    auto* o = SceneObject::Create(name, &(parent ? parent : canvas)->transform());
    auto* r = o->AddComponent<RectTransform>();
    // With both anchors and the pivot at the bottom-left corner, anchoredPosition is the plain
    // offset from the parent's corner and sizeDelta is the plain size.
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    r->anchoredPosition = at;
    r->sizeDelta = size;
    return o;
  }
  Button* ButtonEl(const std::string& name, Vector2 at, Vector2 size, SceneObject* parent = nullptr) {
    auto* b = Element(name, at, size, parent)->AddComponent<Button>();
    // The name is copied into the listener, so buttons that share a name leave identical entries.
    // This listener is always the first one on the button.
    b->onClick.AddListener([this, name] { pressed.push_back(name); });
    return b;
  }
  SceneObject* canvas = nullptr;
  std::vector<std::string> pressed;
};

void ExpectRect(const Rect& r, Rect want) {
  EXPECT_NEAR(r.x, want.x, 1e-3);
  EXPECT_NEAR(r.y, want.y, 1e-3);
  EXPECT_NEAR(r.width, want.width, 1e-3);
  EXPECT_NEAR(r.height, want.height, 1e-3);
}
}  // namespace

// ---- RectTransform ----

struct RectCase {
  const char* what;
  // With equal anchors sizeDelta is the size itself. With anchors apart it is added to the stretch
  // between them, so negative values shrink the element.
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect want;  // on a 540 x 960 canvas
};

class UiRectTest : public UiTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(UiRectTest, ScreenRectFollowsAnchorsPivotAndSize) {
  const auto& c = GetParam();
  // Built by hand, because the Element helper would fix the anchors and the pivot that this test
  // varies.
  auto* r = SceneObject::Create("e", &canvas->transform())->AddComponent<RectTransform>();
  r->anchorMin = c.anchorMin;
  r->anchorMax = c.anchorMax;
  r->pivot = c.pivot;
  r->anchoredPosition = c.anchoredPosition;
  r->sizeDelta = c.sizeDelta;
  ExpectRect(r->ScreenRect(), c.want);
}

// In top_right_corner the anchor point (540, 960) moves by (-10, -10) to (530, 950), and a pivot
// of (1, 1) puts the whole 80 x 60 below and to the left of it, at (450, 890). In stretch_inset
// the size is 540 - 40 = 500 by 960 - 100 = 860, centred on (270, 480), which gives the corner
// (20, 50).
INSTANTIATE_TEST_SUITE_P(
    Anchors, UiRectTest,
    ::testing::Values(
        RectCase{"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {220, 455, 100, 50}},
        RectCase{"centred_offset", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, -20}, {100, 50}, {230, 435, 100, 50}},
        RectCase{"bottom_left_pivot", {0, 0}, {0, 0}, {0, 0}, {5, 7}, {40, 30}, {5, 7, 40, 30}},
        RectCase{"top_right_corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {80, 60}, {450, 890, 80, 60}},
        RectCase{"stretch_full", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 540, 960}},
        RectCase{"stretch_inset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -100}, {20, 50, 500, 860}},
        RectCase{"bottom_bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 20}, {-20, 100}, {10, 20, 520, 100}},
        RectCase{"pivot_on_upper_edge", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -30}, {200, 100}, {170, 830, 200, 100}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(UiTest, RectNestsInsideItsParentAndSkipsPlainObjects) {
  auto* panel = Element("Panel", {100, 200}, {300, 400});
  auto* plain = SceneObject::Create("Group", &panel->transform());  // no RectTransform of its own
  auto* child = SceneObject::Create("Child", &plain->transform())->AddComponent<RectTransform>();
  child->anchorMin = {0, 0};
  child->anchorMax = {1, .5f};
  child->sizeDelta = {-20, 0};
  // The plain group is passed over, so the child measures itself against the panel: full width and
  // lower half give 300 x 200, and the -20 narrows that to 280. The default pivot is the middle,
  // so 10 goes from each side and x becomes 110.
  ExpectRect(child->ScreenRect(), {110, 200, 280, 200});
  ExpectRect(canvas->GetComponent<RectTransform>()->ScreenRect(), {0, 0, 540, 960});
}

// ---- CanvasGroup and Image ----

TEST_F(UiTest, CanvasGroupsCombineDownTheHierarchy) {
  auto* panel = Element("Panel", {0, 0}, {100, 100});
  auto* inner = Element("Inner", {0, 0}, {50, 50}, panel);
  auto* leaf = Element("Leaf", {0, 0}, {10, 10}, inner);
  auto* outer = panel->AddComponent<CanvasGroup>();
  auto* mid = inner->AddComponent<CanvasGroup>();
  outer->alpha = 0.5f;
  mid->alpha = 0.4f;
  // Alphas multiply on the way up: 0.5 * 0.4 = 0.2. The panel, asked next, sees only its own
  // group, because groups below it do not count.
  EXPECT_NEAR(CanvasGroup::EffectiveAlpha(*leaf), 0.2f, 1e-6);
  EXPECT_NEAR(CanvasGroup::EffectiveAlpha(*panel), 0.5f, 1e-6);
  EXPECT_TRUE(CanvasGroup::Interactable(*leaf));
  // One group that refuses is enough for everything under it, even though the inner group still
  // allows interaction. The canvas above the panel is not affected.
  outer->interactable = false;
  EXPECT_FALSE(CanvasGroup::Interactable(*leaf));
  EXPECT_TRUE(CanvasGroup::Interactable(*canvas));
  // NaN has to count as fully transparent; carried through the product it would make the result
  // NaN too.
  mid->alpha = NAN;
  EXPECT_EQ(CanvasGroup::EffectiveAlpha(*leaf), 0.f);
}

TEST_F(UiTest, ImageFillStaysWithinZeroAndOne) {
  auto* img = Element("Bar", {0, 0}, {10, 10})->AddComponent<Image>();
  EXPECT_EQ(img->fillAmount(), 1.f);
  // Pairs of the value set and the value read back. Infinity is limited to 1 like any large
  // number, while NaN, which has no order, becomes 0.
  const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {1.5f, 1.f}, {-0.5f, 0.f}, {NAN, 0.f}, {INFINITY, 1.f}};
  for (auto [in, want] : cases) {
    img->SetFillAmount(in);
    EXPECT_EQ(img->fillAmount(), want) << in;
  }
}

// ---- Button ----

struct PressCase {
  const char* what;
  // Applied once the panel and the button are complete, so each case changes exactly one thing
  // about a button that could otherwise be pressed.
  std::function<void(SceneObject& panel, Button& b)> change;
  bool pressed;
};

class UiButtonPressTest : public UiTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(UiButtonPressTest, PressRunsOnlyWhenEverythingAllowsIt) {
  auto* panel = Element("Panel", {0, 0}, {200, 200});
  Button* b = ButtonEl("Ok", {10, 10}, {50, 50}, panel);
  GetParam().change(*panel, *b);
  // Asking and pressing must agree, and the listener count shows that a refused press runs
  // nothing.
  EXPECT_EQ(b->Pressable(), GetParam().pressed);
  EXPECT_EQ(b->Press(), GetParam().pressed);
  EXPECT_EQ(pressed.size(), GetParam().pressed ? 1u : 0u);
}

// A fully transparent group does not stop presses; only the interactable flags, activity, enabling
// and pending destruction do. The destroy_pending case matters because the object still exists
// until the end of the frame and must refuse already.
INSTANTIATE_TEST_SUITE_P(
    Rules, UiButtonPressTest,
    ::testing::Values(
        PressCase{"plain", [](SceneObject&, Button&) {}, true},
        PressCase{"object_inactive", [](SceneObject&, Button& b) { b.gameObject().SetActive(false); }, false},
        PressCase{"parent_inactive", [](SceneObject& p, Button&) { p.SetActive(false); }, false},
        PressCase{"component_disabled", [](SceneObject&, Button& b) { b.SetEnabled(false); }, false},
        PressCase{"not_interactable", [](SceneObject&, Button& b) { b.interactable = false; }, false},
        PressCase{"group_above_not_interactable",
                  [](SceneObject& p, Button&) { p.AddComponent<CanvasGroup>()->interactable = false; }, false},
        PressCase{"own_group_not_interactable",
                  [](SceneObject&, Button& b) { b.gameObject().AddComponent<CanvasGroup>()->interactable = false; },
                  false},
        PressCase{"group_transparent_but_interactable",
                  [](SceneObject& p, Button&) { p.AddComponent<CanvasGroup>()->alpha = 0; }, true},
        PressCase{"destroy_pending", [](SceneObject&, Button& b) { Destroy(&b.gameObject()); }, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(UiTest, ButtonCallbacksRunInOrderAndMayChangeTheListForLaterPresses) {
  Button* b = ButtonEl("Ok", {0, 0}, {10, 10});
  // Clears the list while that list is being run, which removes this very listener, then adds
  // another. The press under way must finish with the listeners it began with, so "later" may not
  // run until the next press.
  b->onClick.AddListener([&] {
    pressed.push_back("second");
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([&] { pressed.push_back("later"); });
  });
  b->onClick.AddListener(nullptr);  // ignored
  // The two are the one added by ButtonEl and the one above; the null listener does not count.
  EXPECT_EQ(b->onClick.listenerCount(), 2);
  EXPECT_TRUE(b->Press());
  EXPECT_EQ(pressed, (std::vector<std::string>{"Ok", "second"}));
  EXPECT_TRUE(b->Press());
  EXPECT_EQ(pressed.back(), "later");
  // Two entries from the first press and one from the second, so neither old listener has run
  // again.
  EXPECT_EQ(pressed.size(), 3u);
}

// ---- hit test ----

TEST_F(UiTest, HitTestFindsTheTopMostButtonUnderThePoint) {
  ButtonEl("Back", {0, 0}, {200, 200});
  ButtonEl("Front", {100, 100}, {200, 200});  // later sibling: drawn over Back
  auto* panel = Element("Panel", {300, 0}, {200, 200});
  ButtonEl("Child", {50, 50}, {50, 50}, panel);  // child drawn over its parent
  panel->AddComponent<Image>();

  // Turns the result into a name, with "-" for no button, so that a failed check prints something
  // readable.
  auto at = [](Vector2 p) {
    Button* b = UI::ButtonAt(p);
    return b ? b->gameObject().name : std::string("-");
  };
  EXPECT_EQ(at({50, 50}), "Back");
  // Both buttons contain this point, Back reaching to 200 and Front starting at 100, and the later
  // sibling wins.
  EXPECT_EQ(at({150, 150}), "Front");
  EXPECT_EQ(at({250, 250}), "Front");
  EXPECT_EQ(at({300, 300}), "-");   // max edges lie outside
  // The child sits at (50, 50) within a panel at (300, 0), so on screen it spans x from 350 to 400
  // and y from 50 to 100.
  EXPECT_EQ(at({375, 75}), "Child");
  EXPECT_EQ(at({310, 10}), "-");    // the panel's image catches the hit and has no button
  EXPECT_EQ(at({-1, 10}), "-");
  // HitAt reports the element that caught the point, whether or not it is a button, which tells a
  // blocked point from an empty one.
  EXPECT_EQ(UI::HitAt({310, 10}), panel);
}

struct ShieldCase {
  const char* what;
  std::function<void(SceneObject& cover)> change;
  const char* want;  // button pressed at a point that both the cover and "Below" contain
};

// The cover has the same rectangle as the button and comes later, so it is on top and only its
// components decide whether the point gets through.
class UiHitShieldTest : public UiTest, public ::testing::WithParamInterface<ShieldCase> {};

TEST_P(UiHitShieldTest, WhatLiesOnTopDecides) {
  ButtonEl("Below", {0, 0}, {100, 100});
  auto* cover = Element("Cover", {0, 0}, {100, 100});
  cover->AddComponent<Image>();
  // Runs after the Image has been added, because several cases fetch that Image and use it without
  // a null check.
  GetParam().change(*cover);
  Button* b = UI::ButtonAt({50, 50});
  EXPECT_EQ(b ? b->gameObject().name : std::string("-"), GetParam().want);
}

// A cover button that is not interactable still catches the hit, so the answer is no button at all
// and not the one below. Visibility to hits and permission to press are separate questions.
INSTANTIATE_TEST_SUITE_P(
    Cover, UiHitShieldTest,
    ::testing::Values(
        ShieldCase{"image_blocks", [](SceneObject&) {}, "-"},
        ShieldCase{"image_not_a_raycast_target", [](SceneObject& c) { c.GetComponent<Image>()->raycastTarget = false; },
                   "Below"},
        ShieldCase{"image_disabled", [](SceneObject& c) { c.GetComponent<Image>()->SetEnabled(false); }, "Below"},
        ShieldCase{"cover_inactive", [](SceneObject& c) { c.SetActive(false); }, "Below"},
        ShieldCase{"group_lets_hits_through",
                   [](SceneObject& c) { c.AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "Below"},
        ShieldCase{"cover_is_a_button", [](SceneObject& c) { c.AddComponent<Button>(); }, "Cover"},
        ShieldCase{"cover_button_not_interactable",
                   [](SceneObject& c) { c.AddComponent<Button>()->interactable = false; }, "-"},
        ShieldCase{"label_lets_hits_through",
                   [](SceneObject& c) {
                     // The image would block the point by itself, so it is switched off to leave
                     // the label as the only thing tested. A Text lets hits through by default.
                     c.GetComponent<Image>()->raycastTarget = false;
                     c.AddComponent<Text>()->text = "hello";
                   },
                   "Below"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(UiTest, HitReachesTheButtonAboveALabelAndCanvasesStackBySortingOrder) {
  Button* b = ButtonEl("Play", {0, 0}, {100, 100});
  auto* label = Element("Label", {0, 0}, {100, 100}, &b->gameObject());
  // Labels have to be made hit targets explicitly. The hit then lands on the label, and ButtonAt
  // climbs from there to the button that holds it.
  label->AddComponent<Text>()->raycastTarget = true;
  EXPECT_EQ(UI::HitAt({50, 50}), label);
  EXPECT_EQ(UI::ButtonAt({50, 50}), b);

  // A canvas made later but sorted below does not cover the first one; raised above, it does.
  auto* overlay = SceneObject::Create("Overlay");
  auto* oc = overlay->AddComponent<Canvas>();
  oc->sortingOrder = -1;
  ButtonEl("Under", {0, 0}, {100, 100}, overlay);
  EXPECT_EQ(UI::ButtonAt({50, 50}), b);
  // Changing the order on a live canvas takes effect on the very next query.
  oc->sortingOrder = 1;
  EXPECT_EQ(UI::ButtonAt({50, 50})->gameObject().name, "Under");
  auto order = UI::DrawOrder();
  ASSERT_FALSE(order.empty());
  // The list runs from back to front, so its last entry is what lies on top.
  EXPECT_EQ(order.back()->name, "Under");
}

// ---- look-ups by name ----

TEST_F(UiTest, FindsWidgetsByNameForScenarios) {
  auto* panelA = Element("PanelA", {0, 0}, {10, 10});
  auto* panelB = Element("PanelB", {0, 0}, {10, 10});
  // Three buttons share one name, so each look-up below shows which candidate is preferred in the
  // current state.
  ButtonEl("Close", {0, 0}, {10, 10}, panelA);  // on a panel that goes inactive
  Button* locked = ButtonEl("Close", {0, 0}, {10, 10}, panelB);
  Button* shown = ButtonEl("Close", {0, 0}, {10, 10}, panelB);
  panelA->SetActive(false);
  locked->interactable = false;
  // An active button that can be pressed is chosen over the locked one, although the locked one
  // was made first.
  EXPECT_EQ(UI::FindButton("Close"), shown);
  shown->gameObject().SetActive(false);
  EXPECT_EQ(UI::FindButton("Close"), locked);  // still found, and its Press refuses
  EXPECT_FALSE(UI::FindButton("Close")->Press());
  EXPECT_EQ(UI::FindButton("Missing"), nullptr);
  // Now none of the three is active, and the search gives up instead of returning an inactive one.
  locked->gameObject().SetActive(false);
  EXPECT_EQ(UI::FindButton("Close"), nullptr);  // only the one on the inactive panel is left

  Text* label = Element("Coins", {0, 0}, {10, 10}, panelA)->AddComponent<Text>();
  label->text = "1200";
  EXPECT_EQ(UI::FindText("Coins"), label);  // inactive objects count
  // An object of that name exists but carries no Text, so finding the name alone is not enough.
  EXPECT_EQ(UI::FindText("PanelA"), nullptr);

  EXPECT_EQ(UI::FindJoystick(), nullptr);
  auto* j = Element("Stick", {0, 0}, {10, 10})->AddComponent<Joystick>();
  EXPECT_EQ(UI::FindJoystick(), j);
}

// ---- Joystick ----

struct StickCase {
  const char* what;
  // Feeds the stick from one or more sources; the result is read only after the last call.
  std::function<void(Joystick&)> drive;
  Vector2 want;
};

class UiJoystickTest : public UiTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(UiJoystickTest, AxesStayInsideTheUnitCircle) {
  // The rectangle runs from 100 to 300 on both axes, so its middle is (200, 200) and a full
  // deflection is half its width, 100 units.
  auto* j = Element("Stick", {100, 100}, {200, 200})->AddComponent<Joystick>();
  GetParam().drive(*j);
  Vector2 d = j->Direction();
  EXPECT_NEAR(d.x, GetParam().want.x, 1e-5);
  EXPECT_NEAR(d.y, GetParam().want.y, 1e-5);
  EXPECT_EQ(j->Horizontal(), d.x);
  EXPECT_EQ(j->Vertical(), d.y);
  // The small allowance is for rounding when an input is scaled back to length 1.
  EXPECT_LE(d.magnitude(), 1.f + 1e-6f);
}

// Inputs longer than 1 keep their direction and are scaled to the circle: (3, 4) has length 5 and
// becomes (0.6, 0.8). With 3e30 and 4e30 the squares no longer fit in a float, so a plain length
// would become infinite and the direction would be lost. A NaN axis counts as 0 and leaves the
// other axis alone.
INSTANTIATE_TEST_SUITE_P(
    Sources, UiJoystickTest,
    ::testing::Values(
        StickCase{"idle", [](Joystick&) {}, {0, 0}},
        StickCase{"scripted_inside", [](Joystick& j) { j.SetInput({0.5f, -0.25f}); }, {0.5f, -0.25f}},
        StickCase{"scripted_clamped", [](Joystick& j) { j.SetInput({3, 4}); }, {0.6f, 0.8f}},
        StickCase{"scripted_huge", [](Joystick& j) { j.SetInput({3e30f, 4e30f}); }, {0.6f, 0.8f}},
        StickCase{"scripted_not_a_number", [](Joystick& j) { j.SetInput({NAN, 1}); }, {0, 1}},
        StickCase{"keys_diagonal", [](Joystick& j) { j.SetKeyAxes({1, 1}); }, {0.70710678f, 0.70710678f}},
        StickCase{"keys_win_over_script",
                  [](Joystick& j) {
                    j.SetInput({0, 1});
                    j.SetKeyAxes({-1, 0});
                  },
                  {-1, 0}},
        StickCase{"keys_released_script_again",
                  [](Joystick& j) {
                    j.SetInput({0, 1});
                    j.SetKeyAxes({-1, 0});
                    // Keys back at zero count as released, so the scripted input, which was kept
                    // all along, applies again.
                    j.SetKeyAxes({0, 0});
                  },
                  {0, 1}},
        StickCase{"drag_inside",
                  [](Joystick& j) {
                    // Outside Fixed mode the point first touched becomes the centre. The drag is
                    // then (50, -25) from it, and dividing by 100 gives (0.5, -0.25).
                    j.PointerDown({150, 150});
                    j.Drag({200, 125});
                  },
                  {0.5f, -0.25f}},
        StickCase{"drag_clamped",
                  [](Joystick& j) {
                    j.PointerDown({150, 150});
                    // The drag of (300, 400) is (3, 4) in stick units, which is limited to (0.6,
                    // 0.8).
                    j.Drag({450, 550});
                  },
                  {0.6f, 0.8f}},
        StickCase{"pointer_wins_while_held",
                  [](Joystick& j) {
                    // All three sources are set at once to show the order of precedence: a held
                    // pointer beats the keys, and the keys beat the script. The drag is 50 down,
                    // hence -0.5.
                    j.SetInput({0, 1});
                    j.SetKeyAxes({1, 0});
                    j.PointerDown({150, 150});
                    j.Drag({150, 100});
                  },
                  {0, -0.5f}},
        StickCase{"pointer_up_gives_back",
                  [](Joystick& j) {
                    j.SetInput({0, 1});
                    j.PointerDown({150, 150});
                    j.Drag({250, 150});
                    // Letting go drops the dragged direction at once, and the scripted input takes
                    // over.
                    j.PointerUp();
                  },
                  {0, 1}},
        StickCase{"fixed_centre_is_the_rect_middle",
                  [](Joystick& j) {
                    j.mode = JoystickMode::Fixed;
                    // In Fixed mode the touch alone already deflects the stick, with no drag
                    // needed: 250 is 50 to the right of the middle, which gives 0.5.
                    j.PointerDown({250, 200});  // rect middle is (200, 200)
                  },
                  {0.5f, 0}},
        StickCase{"disabled_takes_no_pointer",
                  [](Joystick& j) {
                    j.SetEnabled(false);
                    // A refused touch leaves no pointer held, so the drag that follows must have
                    // no effect either.
                    EXPECT_FALSE(j.PointerDown({150, 150}));
                    j.Drag({250, 150});
                  },
                  {0, 0}},
        StickCase{"disabling_releases_the_pointer",
                  [](Joystick& j) {
                    j.PointerDown({150, 150});
                    j.Drag({250, 150});
                    // Disabling in the middle of a drag must clear the direction, or the stick
                    // would stay deflected with nobody holding it.
                    j.SetEnabled(false);
                  },
                  {0, 0}}),
    [](const auto& info) { return std::string(info.param.what); });
