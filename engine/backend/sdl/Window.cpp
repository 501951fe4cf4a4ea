/*
 * Opens the game's window, feeds its input to the game and shows the frames. Open sets up video,
 * the renderer, sound and the application hooks, then registers Impl with the engine. Frame
 * measures the elapsed time and runs the engine, which calls back into PlatformEvents for input
 * and Render for the picture. Draw fits the picture to the renderer's size and stores it in view,
 * which the pointer events then use to find canvas points. Closing hides the window and sets a
 * flag; resources are released when the object is destroyed.
 */
#include "engine/backend/sdl/Window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/audio/Microphone.h"
#include "engine/backend/sdl/Sound.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/render/Png.h"
#include "engine/render/internal/Renderer2D.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UI.h"
#include "engine/ui/UiDraw.h"

namespace {
constexpr double kFrameSeconds = 1.0 / 60.0;

void OpenLink(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) Log::Warning("The link " + url + " cannot be opened: " + SDL_GetError());
}
}  // namespace

// The engine keeps a raw pointer to this object while it is registered, so it lives on the heap
// and is not moved.
struct SdlWindow::Impl : EngineSystem {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Renderer2D> draw;
  std::unique_ptr<SdlSoundOutput> sound;
  bool ownMicrophone = false;
  bool closed = false;
  bool focused = true;
  GameView view;
  PointerRouter pointers;
  Uint64 last = 0;

  // Also runs for a half-built window when Open fails, hence the null tests. The engine and the
  // hooks are detached first, so nothing calls in while the parts below are taken down.
  ~Impl() override {
    Engine::Get().RemoveSystem(this);
    Application::SetUrlOpener(nullptr);
    pointers.CancelAll();
    // Only a window that installed a microphone removes it; another input, such as a file, is left
    // in place.
    if (ownMicrophone) Microphone::SetInput(nullptr);
    sound.reset();
    draw.reset();  // its textures belong to the renderer
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Renderer pixels per window point (more than 1 on high-density displays).
  Vector2 PixelScale() const {
    int ww = 0, wh = 0, rw = 0, rh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &rw, &rh);
    // A size of zero would divide by zero or collapse the pointer positions, so the scale falls
    // back to 1.
    if (ww <= 0 || wh <= 0 || rw <= 0 || rh <= 0) return {1, 1};
    return {float(rw) / float(ww), float(rh) / float(wh)};
  }
  // Mouse events come in window points but view is in renderer pixels. At a scale of 2, point
  // (100, 50) is pixel (200, 100).
  Vector2 CanvasAt(float windowX, float windowY) const {
    Vector2 k = PixelScale();
    return view.ToCanvas(windowX * k.x, windowY * k.y);
  }
  Vector2 CanvasAtFinger(float fx, float fy) const {  // fractions of the window
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    return CanvasAt(fx * float(ww), fy * float(wh));
  }

  void SetFocus(bool f) {
    // Repeated focus events stop here, so the game is told once per change.
    if (f == focused) return;
    focused = f;
    if (!f) pointers.CancelAll();
    Application::SetFocused(f);
    Engine::Get().SendApplicationFocus(f);
  }

  // Gone from the screen at once; the caller ends the run when it next looks.
  void Close() {
    closed = true;
    SDL_HideWindow(window);
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: Close(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Close();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(false);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Mouse events that SDL makes from touches are skipped; the finger events already carry
        // them, and one touch would otherwise act as two pointers.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          pointers.Down(PointerRouter::kMouse, CanvasAt(float(e.button.x), float(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          pointers.Move(PointerRouter::kMouse, CanvasAt(float(e.motion.x), float(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          pointers.Up(PointerRouter::kMouse, CanvasAt(float(e.button.x), float(e.button.y)));
        break;
      case SDL_FINGERDOWN: pointers.Down(e.tfinger.fingerId, CanvasAtFinger(e.tfinger.x, e.tfinger.y)); break;
      case SDL_FINGERMOTION: pointers.Move(e.tfinger.fingerId, CanvasAtFinger(e.tfinger.x, e.tfinger.y)); break;
      case SDL_FINGERUP: pointers.Up(e.tfinger.fingerId, CanvasAtFinger(e.tfinger.x, e.tfinger.y)); break;
      case SDL_KEYDOWN:
        // Key repeats are ignored, so holding the key counts as a single press.
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
          Application::SetBackPressed(true);
        break;
      default: break;
    }
  }

  // Opposite keys cancel to 0. Two directions together give (1, 1), a vector longer than 1 that is
  // not normalised here.
  static Vector2 KeyAxes() {
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    auto on = [k](SDL_Scancode a, SDL_Scancode b) { return k[a] || k[b] ? 1.f : 0.f; };
    return {on(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) - on(SDL_SCANCODE_A, SDL_SCANCODE_LEFT),
            on(SDL_SCANCODE_W, SDL_SCANCODE_UP) - on(SDL_SCANCODE_S, SDL_SCANCODE_DOWN)};
  }

  void PlatformEvents() override {
    // Cleared before polling, so a back press lasts until the next call of this method.
    Application::SetBackPressed(false);
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    // Zero axes are sent while unfocused, so a key held when the focus left does not keep
    // steering.
    if (Joystick* j = UI::FindJoystick()) j->SetKeyAxes(focused ? KeyAxes() : Vector2{});
  }

  // Draws the current world into the window's back buffer. The clear of the frame covers the
  // whole window, so the bands beside the picture take the camera's background.
  void Draw() {
    // Read again for each draw, so resizing or moving to a denser display takes effect without
    // handling an event.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    view = GameView::Fit(w, h);
    SDL_Rect vp{view.x, view.y, view.width, view.height};
    SDL_RenderSetViewport(renderer, &vp);
    // Set before DrawFrame, so code that reads Screen while drawing sees the size of this picture.
    Screen::width = view.width;
    Screen::height = view.height;
    draw->DrawFrame(view.width, view.height);
  }

  void Render() override {
    if (closed) return;
    Draw();
    SDL_RenderPresent(renderer);
  }
};

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlWindow::~SdlWindow() = default;

std::unique_ptr<SdlWindow> SdlWindow::Open(const Settings& s, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + " (" + SDL_GetError() + ")";
    return nullptr;
  };
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is the mouse, fingers are fingers
  // SDL falls back on drivers that draw into memory; a window there is no window at all. They
  // (and a console without a display server) stay available when asked for by SDL_VIDEODRIVER.
  const bool chosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
  const bool x11 = SDL_getenv("DISPLAY") != nullptr, wayland = SDL_getenv("WAYLAND_DISPLAY") != nullptr;
  // Fails early with a clear reason when neither display variable is set and no driver was named.
  if (!chosen && !x11 && !wayland) {
    if (error) *error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
    return nullptr;
  }
  // With just one kind of display present, SDL is held to its driver; with both, SDL chooses.
  if (!chosen && x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no display to open a window on");
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!chosen && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = "no display to open a window on";
    return nullptr;
  }
  // From here on Impl's destructor releases the video system, so the later failures simply return.
  auto impl = std::make_unique<Impl>();

  int w = std::max(s.width, 1), h = std::max(s.height, 1);
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h) {
    // The width is scaled before h is overwritten, which keeps the proportions: 540 x 960 on 720
    // usable rows becomes 405 x 720.
    w = std::max(1, w * usable.h / h);
    h = usable.h;
  }
  impl->window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!impl->window) return fail("the window cannot be opened");
  SDL_SetWindowMinimumSize(impl->window, 90, 160);
  impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_PRESENTVSYNC);
  // Software drawing is the second try, for machines where no renderer with vsync can be created.
  if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl->renderer) return fail("the window has no renderer");
  impl->draw = std::make_unique<Renderer2D>(impl->renderer);

  if (s.sound) impl->sound = SdlSoundOutput::Open();
  if (s.microphone) {
    Microphone::SetInput(MakeSdlMicrophone());  // none: the recorder sees no device
    impl->ownMicrophone = true;
  }
  Application::SetUrlOpener(OpenLink);
  Application::SetFocused(true);
  UiDraw::Install();
  Engine::Get().AddSystem(impl.get());
  // The clock starts after the setup, so loading time does not count in the first frame's step.
  impl->last = SDL_GetPerformanceCounter();
  return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

void SdlWindow::Frame() {
  Impl& m = *impl_;
  const double freq = double(SDL_GetPerformanceFrequency());
  Uint64 start = SDL_GetPerformanceCounter();
  // Measured from start to start, so the step includes the previous frame's drawing and its delay.
  Engine::Get().Frame(double(start - m.last) / freq);
  m.last = start;
  double spent = double(SDL_GetPerformanceCounter() - start) / freq;
  // Caps the rate near 60 frames a second when presenting does not wait for the display. The delay
  // is cut to whole milliseconds: 10 ms spent leaves 6.67, so it sleeps 6.
  if (spent < kFrameSeconds) SDL_Delay(Uint32((kFrameSeconds - spent) * 1000));
}

bool SdlWindow::closed() const { return impl_->closed; }

std::string SdlWindow::Screenshot(const std::string& path) {
  Impl& m = *impl_;
  // Drawn afresh because the back buffer's content is undefined after a present; for the same
  // reason the pixels are read before presenting.
  m.Draw();
  const GameView v = m.view;
  std::vector<uint8_t> rgba(size_t(v.width) * size_t(v.height) * 4);
  // A null rectangle means the current viewport, which Draw has just set to v, so the side bands
  // are left out and the buffer fits exactly.
  int got = SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), v.width * 4);
  if (!m.closed) SDL_RenderPresent(m.renderer);
  if (got != 0) return std::string("the window's picture cannot be read: ") + SDL_GetError();
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // what the window shows is opaque
  if (!WritePng(path, v.width, v.height, rgba)) return "\"" + path + "\" cannot be written";
  return {};
}

GameView SdlWindow::view() const { return impl_->view; }
uint32_t SdlWindow::windowId() const { return SDL_GetWindowID(impl_->window); }
