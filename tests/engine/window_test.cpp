#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Microphone.h"
#include "engine/backend/sdl/Input.h"
#include "engine/backend/sdl/Window.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/device/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDraw.h"
#include "support/Run.h"
#include "support/World.h"

namespace {

// ---------------------------------------------------------------- where the picture sits

TEST(GameViewTest, FitsThePortraitPictureCentredInAnyWindow) {
  struct Case {
    const char* what;
    int w, h;
    GameView want;
  };
  const Case cases[] = {
      {"the default window", 540, 960, {0, 0, 540, 960}},
      {"twice as big", 1080, 1920, {0, 0, 1080, 1920}},
      {"wider: bands left and right", 1000, 960, {230, 0, 540, 960}},
      {"taller: bands above and below", 540, 1200, {0, 120, 540, 960}},
      {"landscape", 1920, 1080, {656, 0, 608, 1080}},
      {"degenerate", 0, 0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    GameView v = GameView::Fit(c.w, c.h);
    EXPECT_EQ(v.x, c.want.x) << c.what;
    EXPECT_EQ(v.y, c.want.y) << c.what;
    EXPECT_EQ(v.width, c.want.width) << c.what;
    EXPECT_EQ(v.height, c.want.height) << c.what;
  }
}

TEST(GameViewTest, WindowPixelsBecomeCanvasPointsWithYUp) {
  struct Case {
    int w, h;
    float px, py;
    Vector2 want;
  };
  const Case cases[] = {
      {540, 960, 0, 960, {0, 0}},          // bottom-left corner
      {540, 960, 540, 0, {540, 960}},      // top-right corner
      {1080, 1920, 540, 1440, {270, 240}}, // scaled by two
      {1000, 960, 230, 480, {0, 480}},     // the left edge of a banded picture
      {1000, 960, 100, 480, {-130, 480}},  // on the band: outside the canvas
  };
  for (const Case& c : cases) {
    Vector2 p = GameView::Fit(c.w, c.h).ToCanvas(c.px, c.py);
    EXPECT_NEAR(p.x, c.want.x, 1e-3) << c.w << "x" << c.h << " at " << c.px << "," << c.py;
    EXPECT_NEAR(p.y, c.want.y, 1e-3) << c.w << "x" << c.h << " at " << c.px << "," << c.py;
  }
}

// ---------------------------------------------------------------- pointers on the interface

// A joystick (bottom, 200 x 200 at 170..370 x 40..240) and a button (top left) on one canvas.
class PointerTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    stick = Element("Joystick", {170, 40, 200, 200})->AddComponent<Joystick>();
    stick->handleRange = 100;
    button = Element("Buy", {20, 800, 150, 80})->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }
  SceneObject* Element(const std::string& name, Rect r) {
    auto* o = SceneObject::Create(name, &canvas->transform());
    auto* t = o->AddComponent<RectTransform>();
    t->anchorMin = t->anchorMax = t->pivot = {0, 0};
    t->anchoredPosition = {r.x, r.y};
    t->sizeDelta = {r.width, r.height};
    return o;
  }
  SceneObject* canvas = nullptr;
  Joystick* stick = nullptr;
  Button* button = nullptr;
  int clicks = 0;
  PointerRouter router;
  static constexpr PointerRouter::Id kMouse = PointerRouter::kMouse;
};

TEST_F(PointerTest, DragOnTheJoystickSteersItUntilRelease) {
  router.Down(kMouse, {270, 140});
  EXPECT_TRUE(stick->pointerHeld());
  router.Move(kMouse, {320, 140});
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5);
  router.Move(kMouse, {270, 500});  // leaving the area keeps the drag, clamped to full
  EXPECT_NEAR(stick->Vertical(), 1, 1e-5);
  router.Up(kMouse, {270, 500});
  EXPECT_FALSE(stick->pointerHeld());
  EXPECT_EQ(stick->Direction(), Vector2{});
  EXPECT_EQ(clicks, 0);
}

TEST_F(PointerTest, ButtonsPressOnReleaseOverThemOnly) {
  struct Case {
    const char* what;
    Vector2 down, up;
    int clicks;
  };
  const Case cases[] = {
      {"down and up on it", {50, 830}, {60, 840}, 1},
      {"slid off before release", {50, 830}, {300, 600}, 0},
      {"slid onto it", {300, 600}, {50, 830}, 0},
      {"beside it", {10, 10}, {10, 10}, 0},
  };
  for (const Case& c : cases) {
    clicks = 0;
    router.Down(kMouse, c.down);
    router.Up(kMouse, c.up);
    EXPECT_EQ(clicks, c.clicks) << c.what;
    EXPECT_FALSE(router.holding()) << c.what;
  }
}

TEST_F(PointerTest, AButtonThatCannotBePressedAtReleaseIsNot) {
  router.Down(kMouse, {50, 830});
  button->interactable = false;
  router.Up(kMouse, {50, 830});
  EXPECT_EQ(clicks, 0);

  button->interactable = true;
  router.Down(kMouse, {50, 830});
  button->gameObject().SetActive(false);
  router.Up(kMouse, {50, 830});
  EXPECT_EQ(clicks, 0);

  button->gameObject().SetActive(true);
  router.Down(kMouse, {50, 830});
  Destroy(&button->gameObject());
  Frames(1);
  router.Up(kMouse, {50, 830});  // gone: nothing to press, nothing to crash on
  EXPECT_EQ(clicks, 0);
}

// Held down, a button looks pressed while the pointer is over it; a release, a slide off, a
// cancel or a second press of the same pointer elsewhere lets it look released.
TEST_F(PointerTest, AButtonLooksPressedWhileAPointerHoldsItDownOverIt) {
  EXPECT_FALSE(button->heldDown());
  router.Down(kMouse, {50, 830});
  EXPECT_TRUE(button->heldDown());
  router.Move(kMouse, {300, 600});  // slid off: a release here would press nothing
  EXPECT_FALSE(button->heldDown());
  router.Move(kMouse, {60, 840});
  EXPECT_TRUE(button->heldDown());
  router.Up(kMouse, {60, 840});
  EXPECT_FALSE(button->heldDown());
  EXPECT_EQ(clicks, 1);

  router.Down(1, {50, 830});
  router.CancelAll();
  EXPECT_FALSE(button->heldDown());
  router.Down(kMouse, {50, 830});
  router.Down(kMouse, {270, 140});  // its release was lost
  EXPECT_FALSE(button->heldDown());
  router.Up(kMouse, {270, 140});
  router.Down(kMouse, {300, 600});  // beside it
  EXPECT_FALSE(button->heldDown());
  router.Up(kMouse, {300, 600});
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, TwoFingersSteerAndPressAtOnce) {
  router.Down(1, {270, 140});
  router.Down(2, {50, 830});
  router.Down(3, {300, 140});  // the joystick answers its first finger only
  router.Move(1, {220, 140});
  router.Move(3, {370, 140});
  router.Up(2, {50, 830});
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(stick->Horizontal(), -0.5f, 1e-5);
  router.Up(3, {370, 140});
  EXPECT_TRUE(stick->pointerHeld());
  router.Up(1, {220, 140});
  EXPECT_FALSE(stick->pointerHeld());
}

TEST_F(PointerTest, CancellingLetsGoOfEverythingWithoutPressing) {
  router.Down(1, {270, 140});
  router.Move(1, {370, 140});
  router.Down(2, {50, 830});
  router.CancelAll();
  EXPECT_FALSE(stick->pointerHeld());
  EXPECT_EQ(stick->Direction(), Vector2{});
  router.Up(2, {50, 830});
  router.Up(1, {370, 140});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(router.holding());
}

TEST_F(PointerTest, ASecondPressOfTheSamePointerLetsGoOfTheJoystickItHeld) {
  router.Down(kMouse, {270, 140});  // its release was lost (let go outside the window)
  router.Move(kMouse, {370, 140});
  router.Down(kMouse, {50, 830});
  EXPECT_FALSE(stick->pointerHeld());
  EXPECT_EQ(stick->Direction(), Vector2{});
  router.Up(kMouse, {50, 830});
  EXPECT_EQ(clicks, 1);
  router.Down(kMouse, {270, 140});  // and the joystick takes the next press again
  EXPECT_TRUE(stick->pointerHeld());
}

TEST_F(PointerTest, ADisabledJoystickTakesNoPointer) {
  stick->SetEnabled(false);
  router.Down(kMouse, {270, 140});
  router.Move(kMouse, {370, 140});
  EXPECT_FALSE(stick->pointerHeld());
  EXPECT_FALSE(router.holding());
}

// ---------------------------------------------------------------- the live window

bool Close(Color32 a, Color32 b, int tol = 12) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  Color32 At(int x, int yFromBottom) const {
    size_t i = (size_t(height - 1 - yFromBottom) * size_t(width) + size_t(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

bool ReadPng(const std::string& path, Png& out) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_RGBA;
  out.width = int(img.width);
  out.height = int(img.height);
  out.rgba.resize(PNG_IMAGE_SIZE(img));
  bool ok = png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr);
  png_image_free(&img);
  return ok;
}

// Walks by the joystick, five world units a second.
struct Walker : Behaviour {
  Ref<Joystick> stick;
  void Update() override {
    if (!stick) return;
    Vector2 d = stick->Direction() * (5.f * Time::deltaTime);
    transform().SetPosition(transform().position() + Vector3{d.x, d.y, 0});
  }
};

struct FocusSpy : Behaviour {
  std::vector<bool> calls;
  void OnApplicationFocus(bool f) override { calls.push_back(f); }
};

// A window over a small scene: a red player at the origin (camera 5 units high, so 96 pixels
// a unit at 540 x 960), a joystick at the bottom and a blue button with a label at the top.
class WindowLive : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Application::ResetForTests();
    SpriteRegistry::Clear();
    SdlWindow::Settings s;
    s.sound = false;
    s.microphone = false;
    std::string error;
    window = SdlWindow::Open(s, &error);
    if (!window) GTEST_SKIP() << "no window here: " << error;
    sdlWindow = SDL_GetWindowFromID(window->windowId());

    auto* camera = SceneObject::Create("Camera");
    camera->tag = "MainCamera";
    camera->transform().SetPosition({0, 0, -10});
    camera->AddComponent<Camera>()->backgroundColor = Color(0.1f, 0.2f, 0.3f);
    Sprite ball;
    ball.shapes.push_back(SpriteShape::Circle({0, 0}, 50, Color::red()));
    player = SceneObject::Create("Player");
    player->AddComponent<SpriteRenderer>()->sprite = SpriteRegistry::Register("Ball", ball);
    spy = player->AddComponent<FocusSpy>();

    auto* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    auto place = [&](const std::string& name, Rect r, Transform* parent) {
      auto* o = SceneObject::Create(name, parent);
      auto* t = o->AddComponent<RectTransform>();
      t->anchorMin = t->anchorMax = t->pivot = {0, 0};
      t->anchoredPosition = {r.x, r.y};
      t->sizeDelta = {r.width, r.height};
      return o;
    };
    stick = place("Joystick", {170, 40, 200, 200}, &canvas->transform())->AddComponent<Joystick>();
    player->AddComponent<Walker>()->stick = stick;
    auto* b = place("Buy", {20, 800, 200, 100}, &canvas->transform());
    b->AddComponent<Image>()->color = Color::blue();
    b->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
    auto* label = place("BuyLabel", {0, 0, 200, 100}, &b->transform())->AddComponent<Text>();
    label->text = "BUY";
    label->fontSize = 40;
    label->color = Color::white();
    window->Frame();
  }
  void TearDown() override {
    window.reset();
    UiDraw::Uninstall();
    SpriteRegistry::Clear();
    Application::ResetForTests();
    WorldTest::TearDown();
  }
  // A canvas point as a point of the window, wherever the picture sits in it.
  SDL_Point WindowPoint(Vector2 canvas) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    GameView v = GameView::Fit(w, h);
    return {int(std::lround(float(v.x) + canvas.x * float(v.width) / 540.f)),
            int(std::lround(float(v.y + v.height) - canvas.y * float(v.height) / 960.f))};
  }
  void Mouse(Uint32 type, Vector2 canvas) {
    SDL_Point p = WindowPoint(canvas);
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = window->windowId();
      e.motion.x = p.x;
      e.motion.y = p.y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.windowID = window->windowId();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = p.x;
      e.button.y = p.y;
    }
    SDL_PushEvent(&e);
  }
  void WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->windowId();
    e.window.event = what;
    SDL_PushEvent(&e);
  }
  void Key(SDL_Keycode sym, SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window->windowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  }
  void WindowFrames(int n) {
    for (int i = 0; i < n; ++i) window->Frame();
  }
  std::unique_ptr<SdlWindow> window;
  SDL_Window* sdlWindow = nullptr;
  SceneObject* player = nullptr;
  FocusSpy* spy = nullptr;
  Joystick* stick = nullptr;
  int clicks = 0;
};

TEST_F(WindowLive, RunsOnTheRealClockAndShowsTheSceneAndItsInterface) {
  double before = Time::realtimeSinceStartup;
  WindowFrames(12);
  // Paced to about 60 frames a second: 12 frames take about a fifth of a second, not nothing.
  EXPECT_GT(Time::realtimeSinceStartup - before, 0.15);
  EXPECT_EQ(Screen::width, window->view().width);

  TempDir dir;
  std::string file = dir.path + "/shot.png";
  ASSERT_EQ(window->Screenshot(file), "");
  Png shot;
  ASSERT_TRUE(ReadPng(file, shot));
  ASSERT_EQ(shot.width, window->view().width);
  ASSERT_EQ(shot.height, window->view().height);
  auto at = [&](Vector2 canvas) {  // canvas units to the shot's pixels
    return shot.At(int(canvas.x * float(shot.width) / 540.f), int(canvas.y * float(shot.height) / 960.f));
  };
  EXPECT_TRUE(Close(at({270, 480}), {255, 0, 0, 255}));    // the player at the centre
  EXPECT_TRUE(Close(at({270, 560}), {26, 51, 77, 255}));  // the background above it
  EXPECT_TRUE(Close(at({30, 810}), {0, 0, 255, 255}));    // the button's face
  int white = 0;  // its label
  for (float x = 20; x < 220; x += 2)
    for (float y = 800; y < 900; y += 2) white += Close(at({x, y}), {255, 255, 255, 255}, 40);
  EXPECT_GT(white, 20);
}

TEST_F(WindowLive, AMouseDragOnTheJoystickWalksThePlayer) {
  Mouse(SDL_MOUSEBUTTONDOWN, {270, 140});
  Mouse(SDL_MOUSEMOTION, {370, 140});  // full right
  WindowFrames(1);
  EXPECT_TRUE(stick->pointerHeld());
  EXPECT_NEAR(stick->Horizontal(), 1, 0.05);
  WindowFrames(20);
  EXPECT_GT(player->transform().position().x, 0.5f);
  EXPECT_NEAR(player->transform().position().y, 0, 0.05);
  Mouse(SDL_MOUSEBUTTONUP, {370, 140});
  WindowFrames(1);
  float x = player->transform().position().x;
  WindowFrames(5);
  EXPECT_FLOAT_EQ(player->transform().position().x, x);  // let go: it stands
}

TEST_F(WindowLive, AClickOnAButtonRunsItsHandlerOnce) {
  Mouse(SDL_MOUSEBUTTONDOWN, {100, 850});
  WindowFrames(1);
  EXPECT_EQ(clicks, 0);  // not yet: on release
  Mouse(SDL_MOUSEBUTTONUP, {100, 850});
  WindowFrames(1);
  EXPECT_EQ(clicks, 1);
  Mouse(SDL_MOUSEBUTTONDOWN, {100, 850});
  Mouse(SDL_MOUSEBUTTONUP, {400, 850});  // released beside it
  WindowFrames(1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowLive, EscapeIsTheBackButtonForOneFrame) {
  Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  WindowFrames(1);
  EXPECT_TRUE(Application::backPressed());
  WindowFrames(1);
  EXPECT_FALSE(Application::backPressed());
}

TEST_F(WindowLive, FocusChangesReachTheGameOnceEach) {
  Mouse(SDL_MOUSEBUTTONDOWN, {270, 140});
  Mouse(SDL_MOUSEMOTION, {370, 140});
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  WindowFrames(1);
  EXPECT_FALSE(Application::isFocused());
  EXPECT_FALSE(stick->pointerHeld());  // the joystick lets go when the window loses focus
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  WindowFrames(1);
  EXPECT_TRUE(Application::isFocused());
  EXPECT_EQ(spy->calls, (std::vector<bool>{false, true}));
}

TEST_F(WindowLive, ClosingTheWindowEndsTheLoop) {
  EXPECT_FALSE(window->closed());
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  WindowFrames(1);
  EXPECT_TRUE(window->closed());
}

TEST_F(WindowLive, TheMicrophoneIsTheFirstCaptureDeviceOrNone) {
  window.reset();
  SdlWindow::Settings s;
  s.sound = false;
  std::string error;
  window = SdlWindow::Open(s, &error);
  ASSERT_TRUE(window) << error;
  std::vector<std::string> sdl;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    for (int i = 0; i < SDL_GetNumAudioDevices(1); ++i) sdl.push_back(SDL_GetAudioDeviceName(i, 1));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  EXPECT_EQ(Microphone::devices(), sdl);
  if (sdl.empty()) {
    EXPECT_EQ(Microphone::Start("", false, 1, 16000), nullptr);
  }
  window.reset();
  EXPECT_TRUE(Microphone::devices().empty());  // closing the window lets go of the device
  Microphone::SetInput(MakeToneMicrophone());
}

// ---------------------------------------------------------------- the program under Xvfb

bool HaveXvfb() { return system("command -v xvfb-run >/dev/null 2>&1") == 0; }
bool HaveDisplay() { return getenv("DISPLAY") || getenv("WAYLAND_DISPLAY"); }

// Runs a command line in the shell; its status and output.
RunResult Shell(const std::string& command) {
  TempDir io;
  std::string out = io.path + "/out";
  RunResult r;
  int st = system((command + " >" + out + " 2>&1").c_str());
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
  FILE* f = fopen(out.c_str(), "r");
  if (f) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.out.append(buf, n);
    fclose(f);
  }
  return r;
}

// A command under a display server of its own. Tests run side by side, so each one looks for a free
// display number from a different start. Under the sanitizers, the display's own libraries (D-Bus,
// the GL driver) keep allocations to the end of the process: leak checks are left to headless runs.
// The server must not reset when the last window closes, or the next test cannot connect for a moment.
std::string UnderXvfb(const std::string& command) {
  return "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" xvfb-run -a -n " +
         std::to_string(100 + getpid() % 800) + " -s '-screen 0 600x1000x24 -noreset' " + command;
}

TEST(WindowProgram, WithoutADisplayItSaysSoInOneLine) {
  TempDir data;
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(VP_BINARY) +
                    " --data-dir " + data.path + " --seconds 1";
  RunResult r = Shell(cmd);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

TEST(WindowProgram, UnderXvfbItDrawsAFrameAndQuitsCleanly) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir data;
  std::string shot = data.path + "/shot.png";
  RunResult r = Shell(UnderXvfb(std::string(VP_BINARY) + " --data-dir " + data.path + " --seconds 1 --screenshot " + shot));
  ASSERT_EQ(r.status, 0) << r.out;
  Png png;
  ASSERT_TRUE(ReadPng(shot, png)) << r.out;
  EXPECT_EQ(png.width, 540);
  EXPECT_EQ(png.height, 960);
}

// The live window tests above need a display; where there is none, they run again here under
// Xvfb so the window's own code is exercised everywhere.
TEST(WindowProgram, LiveWindowTestsPassUnderXvfb) {
  if (HaveDisplay()) GTEST_SKIP() << "there is a display: the WindowLive tests ran on it";
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  RunResult r = Shell(UnderXvfb(std::string(self) + " --gtest_filter='WindowLive.*'"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("[       OK ] WindowLive."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("SKIPPED"), std::string::npos) << r.out;
}
}  // namespace
