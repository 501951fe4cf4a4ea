#pragma once
// The desktop window: the game's frame loop on the real clock, drawn with the shared renderer,
// with the player's input, sound and microphone. SDL's types stay in the .cpp.
//
// Input, taken in the frame's platform events: mouse and touch on the interface (see
// PointerRouter), WASD and the arrow keys as the joystick's keys, Escape (or a phone's back key)
// as Application::backPressed, focus changes as Application::SetFocused plus OnApplicationFocus.
// Closing the window ends the loop (closed()); the caller then quits cleanly.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/backend/sdl/Input.h"

class SdlWindow {
 public:
  struct Settings {
    int width = 540, height = 960;  // shrunk to fit a smaller display
    std::string title = "Voice Pets";
    bool sound = true;       // play the mixer on the sound card
    bool microphone = true;  // capture from the first capture device (Microphone::SetInput)
  };

  // nullptr and a one-line `error` when no window can be opened (no display, for instance).
  static std::unique_ptr<SdlWindow> Open(const Settings& settings, std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // One frame: Engine::Frame with the real time since the previous one; drawn and shown in its
  // render step. At most about 60 frames a second.
  void Frame();
  bool closed() const;
  // Draws the current world and writes the picture shown in the window as a PNG; an empty string
  // on success, else what went wrong.
  std::string Screenshot(const std::string& path);

  GameView view() const;       // where the picture was last drawn, in renderer pixels
  uint32_t windowId() const;   // SDL's id of the window (tests send it events)

 private:
  struct Impl;
  explicit SdlWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
