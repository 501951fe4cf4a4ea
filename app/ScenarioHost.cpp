/*
 * Carries out scenario commands against the engine of this process and answers with a string:
 * empty when the command or check went through, else what was found instead. Frame moves the game
 * on by the fixed step, and the input calls and checks work on the state the last frame left. Game
 * objects, interface and store are reached through globals, so little is kept here. Restart ends
 * the game and replaces the process, handing its place in the scenario on through the arguments.
 */
#include "app/ScenarioHost.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <variant>

#include "app/Game.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "services/core/Plan.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/device/Application.h"
#include "engine/render/Offscreen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/storage/Prefs.h"

void HeadlessHost::Frame() {
  MainThread::WaitForWork();  // repeatable: finished work lands in the same frame every run
  Engine::Get().Frame(step_);
}

bool HeadlessHost::QuitRequested() const {
  if (!Engine::Get().quitRequested()) return false;
  // A quit flushes the store, as the program does on its way out, so a scenario can check it.
  if (!quitFlushed_) {
    // The runner may ask again and again, but only the first yes writes the store. The flag is
    // mutable because this query is const.
    quitFlushed_ = true;
    Prefs::Save();
  }
  return true;
}

std::string HeadlessHost::Click(const std::string& object) {
  Button* b = UI::FindButton(object);
  if (!b) return "no active button named \"" + object + "\"";
  if (!b->Pressable()) return "the button \"" + object + "\" cannot be pressed now";
  // Only where a player could press: the press at the button's centre must reach this button.
  auto* rect = b->GetComponent<RectTransform>();
  if (!rect) return "the button \"" + object + "\" is not on the screen";
  Vector2 centre = rect->ScreenRect().center();
  if (UI::ButtonAt(centre) != b) {
    SceneObject* top = UI::HitAt(centre);
    if (!top) return "the button \"" + object + "\" catches no press at its centre";
    SceneObject* cover = top;  // name the panel in front, not one of its inner parts
    // Climbs until the parent is missing or holds a Canvas. With Canvas > Panel > Frame > Icon and
    // the press landing on Icon, cover ends as Panel and top stays Icon, and the message names
    // both.
    while (cover->transform().parent() && !cover->transform().parent()->gameObject().GetComponent<Canvas>())
      cover = &cover->transform().parent()->gameObject();
    return "the button \"" + object + "\" is covered by \"" + cover->name + "\" (\"" + top->name +
           "\" is on top at its centre): a player cannot press it";
  }
  b->Press();
  return {};
}

std::string HeadlessHost::ExpectUi(const std::string& object, const std::string& what, float value,
                                   float tolerance) {
  SceneObject* o = Engine::Get().FindByName(object, true);
  if (!o) return "no object named \"" + object + "\"";
  float is = 0;
  if (what == "fill") {
    auto* image = o->GetComponent<Image>();
    if (!image) return "\"" + object + "\" has no image";
    is = image->fillAmount();
  } else if (what == "alpha") {
    is = CanvasGroup::EffectiveAlpha(*o);
  } else {
    // Takes every word but "fill" and "alpha", and all except "x" read the y position, so the word
    // must be one of the four before it gets here.
    auto* rect = o->GetComponent<RectTransform>();
    if (!rect) return "\"" + object + "\" is not an interface element";
    is = what == "x" ? rect->anchoredPosition.x : rect->anchoredPosition.y;
  }
  // The bound is inclusive: 0.75 passes for 0.5 within 0.25. A NaN fails, since comparing it gives
  // false.
  if (std::fabs(is - value) <= tolerance) return {};
  return "\"" + object + "\" " + what + " is " + Fmt::Float(is) + ", not " + Fmt::Float(value) + " within " +
         Fmt::Float(tolerance);
}

// Inside the class this method's name hides the type of the same name, hence the leading :: below.
std::string HeadlessHost::Joystick(float x, float y) {
  ::Joystick* j = UI::FindJoystick();
  if (!j) return "the scene has no joystick";
  j->SetInput({x, y});
  return {};
}

std::string HeadlessHost::Screenshot(const std::string& file) {
  // No engine frame runs first: the picture shows the scene as it stands between two frames.
  Offscreen frame(Screen::width, Screen::height);
  if (!frame.ok()) return "no offscreen frame can be made";
  frame.Render();
  if (!frame.SavePng(file)) return "\"" + file + "\" cannot be written";
  return {};
}

std::string HeadlessHost::ExpectText(const std::string& object, const std::string& text) {
  Text* t = UI::FindText(object);
  if (!t) return "no text named \"" + object + "\"";
  // An exact match: case, spaces and line breaks count.
  if (t->text == text) return {};
  return "\"" + object + "\" shows \"" + t->text + "\"";
}

std::string HeadlessHost::Focus(bool focused) {
  // The state changes before the message goes out, so a handler that looks it up already finds the
  // new focus.
  Application::SetFocused(focused);
  Engine::Get().SendApplicationFocus(focused);
  return {};
}

std::string HeadlessHost::Online(bool online) {
  Application::SetOnline(online);
  return {};
}

std::string HeadlessHost::ExpectActive(const std::string& object, bool active) {
  SceneObject* o = Engine::Get().FindByName(object, true);
  // A missing object counts as not active: expecting false passes when nothing has the name, and
  // the missing name is reported only when true is expected.
  bool is = o && o->activeInHierarchy();
  if (is == active) return {};
  if (!o) return "no object named \"" + object + "\"";
  return "\"" + object + "\" is " + (is ? "active" : "not active");
}

std::string HeadlessHost::ExpectPref(const std::string& key, const std::string& value) {
  // Looks at the flushed store, not at the values in memory, so a value that was set but not yet
  // saved does not count.
  auto stored = Prefs::ReadFlushed(Prefs::Path(), key);
  if (!stored) return "the flushed store has no \"" + key + "\"";
  std::string shown;
  // Numbers are compared as decimal text: a stored 7 matches "7" but not "07". Anything else must
  // be a string, as std::get throws on another type; a new stored type needs its own branch.
  if (auto* i = std::get_if<int>(&*stored)) {
    shown = std::to_string(*i);
  } else {
    shown = std::get<std::string>(*stored);
  }
  if (shown == value) return {};
  return "\"" + key + "\" holds \"" + shown + "\", not \"" + value + "\"";
}

std::string HeadlessHost::ExpectNear(const std::string& object, float x, float y, float d) {
  SceneObject* o = Engine::Get().FindByName(object, true);
  if (!o) return "no object named \"" + object + "\"";
  Vector3 p = o->transform().position();
  // Depth is left out: an object at (3, 4, 9) is 5 away from (0, 0), and passes with d = 5.
  float dist = Vector2::Distance({p.x, p.y}, {x, y});
  if (dist <= d) return {};
  return "\"" + object + "\" is at " + Fmt::Vec(Vector2{p.x, p.y}) + ", " + Fmt::F2(dist) + " away";
}

std::string HeadlessHost::Service(const std::string& target, const std::string& action,
                                  const std::vector<std::string>& args) {
  return services::Plan::Get().Command(target, action, args);
}

std::string HeadlessHost::ExpectState(const std::string& what, const std::string& value) {
  if (what == "audioPause") {
    const std::string is = AudioListener::pause ? "true" : "false";
    return is == value ? std::string() : "the audio pause is " + is;
  }
  float want = 0;
  // from_chars ignores the locale, so "0.5" reads the same everywhere. The value has to start with
  // a number, as want otherwise keeps its 0.
  std::from_chars(value.data(), value.data() + value.size(), want);
  if (std::fabs(Time::timeScale - want) <= 0.001f) return {};
  return "the time scale is " + Fmt::Float(Time::timeScale);
}

// The shutdown must come first, because execv runs no destructors or exit handlers. When execv
// succeeds it does not return, so the last line is reached only on failure, with the game already
// shut down.
std::string HeadlessHost::Restart(size_t nextCommand, int expectationsSoFar) {
  // A clean quit, then the same program again on the same data folder.
  ShutDown(options_);
  std::vector<std::string> args;
  for (size_t i = 0; i < options_.argv.size(); ++i) {
    const std::string& a = options_.argv[i];
    // Leaves out the flag and, by the extra step, its value, so repeated restarts do not pile up
    // pairs: "prog --resume-at 4 --resume-expectations 2" shrinks to "prog" before the new numbers
    // are added.
    if (a == "--resume-at" || a == "--resume-expectations") {
      ++i;
      continue;
    }
    args.push_back(a);
  }
  args.push_back("--resume-at");
  args.push_back(std::to_string(nextCommand));
  args.push_back("--resume-expectations");
  args.push_back(std::to_string(expectationsSoFar));
  std::vector<char*> cargs;
  // These pointers lead into the strings of args, which must not change until execv has run. The
  // list has to end with a null.
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  // Buffered output lives in the memory that execv replaces and would be lost without these
  // flushes.
  std::fflush(stdout);
  std::fflush(stderr);
  // Linux's link to the running executable, so neither argv[0] nor the working folder matters.
  execv("/proc/self/exe", cargs.data());
  return "the program could not be started again";
}
