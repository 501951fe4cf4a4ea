// The services core: the scheduler, multicast events, the plan and the text cleaner.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "services/core/Event.h"
#include "services/core/Plan.h"
#include "services/core/Scheduler.h"
#include "services/core/Text.h"
#include "support/World.h"

namespace {

using services::Outcome;
using services::Plan;
using services::Scheduler;

class SchedulerTest : public WorldTest {};

TEST_F(SchedulerTest, AnswersComeInALaterFrameOnRealTime) {
  std::vector<std::string> ran;
  Scheduler& s = Scheduler::Get();
  // The three are scheduled out of order on purpose: they must run by the time they fall due, not
  // by the order of the calls.
  s.After(0, [&] { ran.push_back("now"); });
  s.After(1, [&] { ran.push_back("one"); });
  s.After(0.5, [&] { ran.push_back("half"); });
  EXPECT_TRUE(ran.empty()) << "never inside the causing call";
  // Even a delay of 0 waits for the next frame, so a caller can finish its own work before the
  // answer arrives.
  Frame();
  EXPECT_EQ(ran, std::vector<std::string>{"now"});
  Time::timeScale = 0;  // SDK timers do not follow the game's time scale
  // With the time scale at 0 both remaining timers can only fall due on real time. 1.05 s covers
  // the 0.5 s and the 1 s one.
  Seconds(1.05);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "half", "one"}));
}

TEST_F(SchedulerTest, WorkScheduledWhileDeliveringWaitsAndCancelledWorkNeverRuns) {
  std::vector<int> ran;
  Scheduler& s = Scheduler::Get();
  // Declared before the first callback, which captures it by reference. The id is filled in after
  // that callback is scheduled but before the frame that runs it.
  Scheduler::Id later = 0;
  s.After(0, [&] {
    ran.push_back(1);
    // Scheduled during delivery, so it must wait for the next frame. Otherwise work that schedules
    // itself again with delay 0 would never let a frame end.
    s.After(0, [&] { ran.push_back(2); });
    // Both pieces of work are due in the same frame and run in the order they were scheduled. The
    // second is cancelled when its turn is next, so the scheduler must notice a cancel in the
    // middle of a delivery.
    s.Cancel(later);
  });
  later = s.After(0, [&] { ran.push_back(99); });
  Frame();
  EXPECT_EQ(ran, std::vector<int>{1});
  Frame();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  s.Cancel(later);  // safe on a finished id
  // Five seconds keeps this work waiting until the reset, so Pending turns false because of the
  // reset and not because the work ran.
  const Scheduler::Id gone = s.After(5, [&] { ran.push_back(3); });
  Engine::Reset();  // nothing survives an emptied world
  EXPECT_FALSE(s.Pending(gone));
}

class EventTest : public WorldTest {};

TEST_F(EventTest, HandlersAddRemoveAndClear) {
  services::Event<int> e;
  std::vector<std::string> seen;
  auto a = e.Add([&](int v) { seen.push_back("a" + std::to_string(v)); });
  // Needs to exist before Add, because the handler captures it by reference. By the time the event
  // is raised it holds the real token.
  services::Event<int>::Token b = 0;
  b = e.Add([&](int v) {
    seen.push_back("b" + std::to_string(v));
    e.Remove(b);  // a handler may remove itself while the event is raised
    // A handler added during a raise is left out of that raise: the first Invoke gives a1 and b1
    // but no c1.
    e.Add([&](int w) { seen.push_back("c" + std::to_string(w)); });
  });
  e.Invoke(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1"}));
  // b has removed itself, so it neither runs nor adds another c. What is left is a and one c,
  // giving a2 and c2.
  e.Invoke(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "a2", "c2"}));
  EXPECT_TRUE(e.Remove(a));
  // The result tells whether the token was still registered, so the second call with the same
  // token gives false and does no harm.
  EXPECT_FALSE(e.Remove(a));
  e.Clear();
  EXPECT_TRUE(e.empty());
  e.Invoke(3);
  // The raise after Clear adds nothing to the four entries from the first two raises.
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(EventTest, AHandlerOfADestroyedOwnerIsNeverCalled) {
  services::Event<> e;
  auto* owner = SceneObject::Create("Owner");
  int calls = 0;
  // Binding the handler to an owner ties it to that object's life, so the code that destroys the
  // owner need not keep the token.
  e.Add(owner, [&] { ++calls; });
  e.Invoke();
  Destroy(owner);
  // Lets the destruction complete before the event is raised again.
  Frame();
  e.Invoke();
  EXPECT_EQ(calls, 1);
  // The dead handler is dropped from the list and not merely skipped, although Remove was not
  // called for it.
  EXPECT_EQ(e.size(), 0u);
}

// The second network raises its events on a worker thread while the game adds and removes
// handlers and destroys their owners on the main thread (the ThreadSanitizer run checks it).
TEST_F(EventTest, AWorkerRaisesWhileTheMainThreadChangesTheHandlers) {
  services::Event<> e;
  // Atomic because the handlers run on the worker while the main thread reads the count.
  std::atomic<int> calls = 0;
  e.Add([&] { ++calls; });
  std::atomic<bool> stop = false;
  // Raises without pause until told to stop, so that as many changes as possible on the main
  // thread meet a raise in progress.
  std::thread worker([&] {
    while (!stop) e.Invoke();
  });
  for (int i = 0; i < 200; ++i) {
    auto* owner = SceneObject::Create("Owner");
    // The odd rounds remove the handler by its token before the owner is destroyed, and the even
    // rounds leave it to the destruction. That makes 100 rounds of each way out, both in a race
    // with the worker.
    auto t = e.Add(owner, [&] { ++calls; });
    if (i % 2) e.Remove(t);
    Destroy(owner);
    Frame();
  }
  // On a busy machine the worker may not have run yet: let it raise at least once.
  for (int i = 0; i < 5000 && calls.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop = true;
  // The worker uses the event and the counters by reference, so it must end before they go out of
  // scope. Joining also means that no raise is running when the size is read.
  worker.join();
  EXPECT_GT(calls.load(), 0);
  EXPECT_EQ(e.size(), 1u);  // only the handler without an owner is left
}

TEST(OutcomeTest, ParsesEveryFormAndRefusesTheRest) {
  // What the number stands for depends on the kind: the delay of a fill, the seconds of a late
  // answer or the code of a failure. A plain "fill" has a delay of -1, which means that none was
  // given and the plan's setting decides.
  struct {
    const char* text;
    bool ok;
    Outcome::Kind kind;
    double number;
  } cases[] = {
      {"fill", true, Outcome::Kind::Fill, -1},        {"fill 0.5", true, Outcome::Kind::Fill, 0.5},
      {"fail 204", true, Outcome::Kind::Fail, 204},   {"fail -1009", true, Outcome::Kind::Fail, -1009},
      {"fail \"no ads\"", true, Outcome::Kind::Fail, 0}, {"empty", true, Outcome::Kind::Empty, 0},
      {"silent", true, Outcome::Kind::Silent, 0},     {"late 4", true, Outcome::Kind::Late, 4},
      {"fill -1", false, {}, 0},                      {"fill soon", false, {}, 0},
      {"fail", false, {}, 0},                         {"fail 2x", false, {}, 0},
      {"late", false, {}, 0},                         {"late nan", false, {}, 0},
      {"empty 3", false, {}, 0},                      {"explode", false, {}, 0},
      {"", false, {}, 0},
  };
  for (auto& c : cases) {
    std::string err;
    auto o = services::ParseOutcome(c.text, &err);
    ASSERT_EQ(bool(o), c.ok) << c.text << ": " << err;
    if (!o) {
      // A refusal must quote the text it refused, so that whoever wrote the plan can find it.
      EXPECT_NE(err.find(c.text), std::string::npos) << err;
      continue;
    }
    EXPECT_EQ(o->kind, c.kind) << c.text;
    if (c.kind == Outcome::Kind::Fill) {
      EXPECT_EQ(o->delay, c.number) << c.text;
    } else if (c.kind == Outcome::Kind::Late) {
      // The wait of a late answer sits in its own field, apart from the delay of a fill.
      EXPECT_EQ(o->late, c.number) << c.text;
    } else if (c.kind == Outcome::Kind::Fail && c.number != 0) {
      // Reached only when the table gives a code. A 0 marks the failure written as a text, which
      // is checked by its message below the loop.
      EXPECT_EQ(o->code, int(c.number)) << c.text;
    }
  }
  EXPECT_EQ(services::ParseOutcome("fail \"no ads\"")->message, "no ads");
}

// Works on the one Plan shared by the whole program and needs no world around it.
class PlanTest : public ::testing::Test {
 protected:
  // Whatever a test leaves in the shared plan would reach the next one. The ad unit names must go
  // too, because once they are known any other subject is refused and plans that use ids like
  // "unit-7" would no longer load.
  void TearDown() override {
    Plan::Get().Clear();
    Plan::Get().SetAdUnits("mediation", {});
    Plan::Get().SetAdUnits("admob", {});
  }
  // Takes n outcomes in a row and joins their texts, as in "fail 204;late 3;". This uses up the
  // queue, so a second call with the same subjects goes on where the first one stopped.
  static std::string Kinds(const std::string& service, const std::vector<std::string>& subjects, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += Plan::Get().Next(service, subjects).text + ";";
    return out;
  }
};

TEST_F(PlanTest, QueueThenDefaultThenTheServiceDefaultThenFill) {
  std::string err;
  // Only the interstitial entry has a default of its own. The "unit-7" entry has nothing but a
  // queue, so it shows what happens once an entry runs dry.
  ASSERT_TRUE(Plan::Get().LoadText(R"({"mediation": {"default": "empty", "delay": 2,
      "interstitial": {"queue": ["fail 204", "late 3"], "default": "fill 0.5", "revenue": 0.5},
      "unit-7": {"queue": ["silent"]}}})", &err)) << err;
  // "unit-1" has no entry, so the search moves on to "interstitial": its two queued outcomes come
  // first, then its own default, which wins over the service's "empty".
  EXPECT_EQ(Kinds("mediation", {"unit-1", "interstitial"}, 3), "fail 204;late 3;fill 0.5;");
  // The unit's own entry comes first; once its queue is used up the service's default serves.
  EXPECT_EQ(Kinds("mediation", {"unit-7", "rewarded"}, 2), "silent;empty;");
  // A service the plan does not mention answers with a plain fill.
  EXPECT_EQ(Kinds("online", {"init"}, 1), "fill;");
  // Settings: the first subject that has one, else the service's own.
  Plan& p = Plan::Get();
  EXPECT_EQ(p.Number("mediation", {"unit-1", "interstitial"}, "revenue", 9), 0.5);
  // Neither the rewarded ad nor the service sets a revenue, so the fallback passed in by the
  // caller, 9, comes back.
  EXPECT_EQ(p.Number("mediation", {"rewarded"}, "revenue", 9), 9);
  // A plain fill takes the service's delay of 2 s. The 0.25 written into the outcome on the next
  // line wins over that setting.
  EXPECT_EQ(p.FillDelay("mediation", {"rewarded"}, *services::ParseOutcome("fill")), 2);
  EXPECT_EQ(p.FillDelay("mediation", {"rewarded"}, *services::ParseOutcome("fill 0.25")), 0.25);
  EXPECT_EQ(p.Text("mediation", {}, "network", "TestNetwork"), "TestNetwork");
}

TEST_F(PlanTest, ABadPlanIsAClearErrorAndKeepsThePlanBefore) {
  // Loaded first so there is something to lose: the check after the loop finds this "empty"
  // default still in force after every refused plan.
  ASSERT_TRUE(Plan::Get().LoadText(R"({"mediation": {"default": "empty"}})", nullptr));
  // Each entry pairs a faulty plan with a part of the message it must give. The messages name the
  // path to the fault, down to the list index as in admob.init.adapters[1], so that it can be
  // found in a long file.
  struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{", "not a JSON object"},
      {R"({"mediation": 3})", "mediation: a service's plan is an object"},
      {R"({"mediation": {"rewarded": {"queue": "fill"}}})", "mediation.rewarded.queue: a list of outcomes"},
      {R"({"mediation": {"rewarded": {"queue": [5]}}})", "an outcome is a text"},
      {R"({"mediation": {"rewarded": {"default": "fill later"}}})", "\"fill later\": fill takes a number"},
      // Adapters that are not texts stopped the game when they were reported.
      {R"({"admob": {"adapters": [{"name": 5, "state": 1}]}})",
       R"(admob: "adapters" takes a list of adapters, each an object of "name" (a text) and, if given, "state" (0 or 1))"
       R"( and "description" (a text), not {"name":5,"state":1} (admob.adapters[0]))"},
      {R"({"admob": {"adapters": [{"name": "a", "state": 1, "description": null}]}})",
       R"(not {"description":null,"name":"a","state":1} (admob.adapters[0]))"},
      {R"({"admob": {"init": {"adapters": [{"name": "a"}, {"state": 1}]}}})", R"(not {"state":1} (admob.init.adapters[1]))"},
      {R"({"admob": {"adapters": [{"name": "a", "state": 2}]}})", "(admob.adapters[0])"},
      {R"({"admob": {"adapters": [{"name": "a", "ready": true}]}})", "(admob.adapters[0])"},
      {R"({"admob": {"adapters": ["a"]}})", R"(not "a" (admob.adapters[0]))"},
      {R"({"admob": {"adapters": {"name": "a"}}})", R"(admob: "adapters" takes a list of adapters)"},
      {R"({"admob": {"interstitial": {"adapters": []}}})", "admob.interstitial.adapters: not a setting (queue, default, delay, revenue"},
      // Misspelt services, subjects and settings.
      {R"({"mediaton": {"interstitial": {"queue": ["fail 204"]}}})",
       R"("mediaton" is not a service (mediation, admob, consent, online or remote-config))"},
      {R"({"analytics": {}})", R"("analytics" is not a service)"},
      {R"({"mediation": {"interstitial": {"queu": ["fail 204"]}}})",
       "mediation.interstitial.queu: not a setting (queue, default, delay, revenue, network, rewardTime, autoClose or refresh)"},
      {R"({"mediation": {"revenu": 0.5}})",
       "mediation.revenu: not a setting (queue, default, delay, revenue, network, rewardTime, autoClose or refresh) nor a "
       "subject (init, interstitial, rewarded, appopen, banner, mrec or an ad unit's id holding an object)"},
      {R"({"mediation": {"rewarded": {"revenu": 0.5}}})", "mediation.rewarded.revenu: not a setting"},
      {R"({"consent": {"geografy": "EEA"}})", "consent.geografy: not a setting (queue, default, delay, geography, "},
      {R"({"consent": {"updat": {"queue": ["silent"]}}})", "nor a subject (update, load or show)"},
      {R"({"consent": {"update": {"geography": "EEA"}}})", "consent.update.geography: not a setting (queue, default or delay)"},
      // A subject written as a plain outcome.
      {R"({"online": {"init": "fail \"x\""}})",
       R"(online.init: a subject's plan is an object of its queue, default and settings, not "fail \"x\"")"},
      {R"({"mediation": {"interstitial": "fill"}})", "mediation.interstitial: a subject's plan is an object"},
      // Settings of the wrong kind or range.
      {R"({"mediation": {"rewarded": {"rewardTime": 0}}})",
       R"(mediation: "rewardTime" takes a number of seconds above 0, not 0 (mediation.rewarded.rewardTime))"},
      {R"({"mediation": {"rewardTime": -1}})", R"("rewardTime" takes a number of seconds above 0, not -1 (mediation.rewardTime))"},
      {R"({"mediation": {"rewardTime": "5"}})", R"(not "5" (mediation.rewardTime))"},
      {R"({"mediation": {"autoClose": -2}})", R"(mediation: "autoClose" takes a number of seconds (0 or more), not -2)"},
      {R"({"mediation": {"banner": {"refresh": -1}}})", R"("refresh" takes a number of seconds (0 or more))"},
      {R"({"mediation": {"delay": null}})", R"("delay" takes a number of seconds (0 or more), not null)"},
      {R"({"mediation": {"revenue": "lots"}})", R"("revenue" takes a number, or a text that reads as one ("nan", "inf"), not "lots")"},
      {R"({"mediation": {"network": 5}})", R"(mediation: "network" takes a text, not 5 (mediation.network))"},
      {R"({"admob": {"revenue": "nan"}})", R"(admob: "revenue" takes a number, not "nan")"},
      {R"({"admob": {"banner": {"currency": 978}}})", R"(admob: "currency" takes a text, not 978 (admob.banner.currency))"},
      {R"({"consent": {"formAvailable": "yes"}})", R"(consent: "formAvailable" takes true or false, not "yes")"},
      {R"({"consent": {"geography": 3}})", R"(consent: "geography" takes a text, not 3)"},
      {R"({"consent": {"testDeviceHashedIds": "33BE2250B43518CCDA7DE426D04EE231"}})", R"("testDeviceHashedIds" takes a list)"},
      // An ad unit's own plan is checked as a format's is.
      {R"({"mediation": {"unit-3": {"rewardTime": 0}}})", R"(not 0 (mediation.unit-3.rewardTime))"},
      {R"({"mediation": {"unit-3": 5}})", "mediation.unit-3: not a setting"},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_FALSE(Plan::Get().LoadText(c.text, &err)) << c.text;
    // Only a part is compared, so a message may say more than the table asks for.
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  // A refused plan must change nothing, not even the parts read before the fault. The answer would
  // be "fill" if the earlier plan had been dropped.
  EXPECT_EQ(Kinds("mediation", {"rewarded"}, 1), "empty;");
}

TEST_F(PlanTest, TheServiceCommandChangesThePlanMidRun) {
  Plan& p = Plan::Get();
  // An empty text means that the command was taken; anything else is the error to show. The target
  // is a service, or a service and a subject split by a slash.
  EXPECT_EQ(p.Command("mediation/interstitial", "queue", {"fail 204", "fail -1000"}), "");
  EXPECT_EQ(p.Command("mediation/interstitial", "default", {"empty"}), "");
  // Arguments arrive as text, yet the value must be stored as a number: the Number call below
  // reads it back as 2.5.
  EXPECT_EQ(p.Command("mediation/interstitial", "set", {"rewardTime", "2.5"}), "");
  EXPECT_EQ(p.Command("mediation", "set", {"network", "Other"}), "");
  // The two queued outcomes are used up here and the third answer is the new default, so the queue
  // is empty again before the next command fills it.
  EXPECT_EQ(Kinds("mediation", {"interstitial"}, 3), "fail 204;fail -1000;empty;");
  EXPECT_EQ(p.Number("mediation", {"interstitial"}, "rewardTime", 5), 2.5);
  // The network was set on the service as a whole, and a format without a network of its own takes
  // it over.
  EXPECT_EQ(p.Text("mediation", {"interstitial"}, "network", ""), "Other");
  EXPECT_EQ(p.Command("mediation/interstitial", "queue", {"late 2"}), "");
  // Clearing drops the waiting "late 2" but keeps the default, so the next answer is "empty" and
  // not "fill".
  EXPECT_EQ(p.Command("mediation/interstitial", "clear", {}), "");
  EXPECT_EQ(Kinds("mediation", {"interstitial"}, 1), "empty;");

  // The target is judged before the action: the unknown service with the unknown action "explode"
  // is refused for its service.
  struct {
    const char* target;
    const char* action;
    std::vector<std::string> args;
    const char* says;
  } bad[] = {
      {"mediation/interstitial", "queue", {}, "queue needs outcomes"},
      {"mediation/interstitial", "queue", {"boom"}, "\"boom\": not fill"},
      {"mediation/interstitial", "default", {"fill", "fill"}, "default needs one outcome"},
      {"mediation/interstitial", "set", {"queue", "[1]"}, "outcomes are set with queue and default"},
      {"mediation/interstitial", "set", {"x"}, "set needs a KEY and a VALUE"},
      {"mediation/", "clear", {}, "is not SERVICE or SERVICE/SUBJECT"},
      {"mediation", "explode", {}, "\"mediation\" has no action \"explode\""},
      // The target and a setting are checked as a plan's file is.
      {"mediaton/interstitial", "queue", {"fill"}, "\"mediaton\" is not a service"},
      {"mediaton", "explode", {}, "\"mediaton\" is not a service"},
      {"consent/updat", "queue", {"silent"}, "consent.updat: not a setting"},
      {"mediation/rewarded", "set", {"rewardTime", "0"}, "\"rewardTime\" takes a number of seconds above 0, not 0"},
      {"mediation/rewarded", "set", {"rewardTime", "-1"}, "not -1 (mediation.rewarded.rewardTime)"},
      {"mediation", "set", {"revenu", "0.5"}, "mediation.revenu: not a setting"},
      {"admob", "set", {"adapters", R"([{"name": 5}])"}, "not {\"name\":5} (admob.adapters[0])"},
      {"consent/show", "set", {"geography", "EEA"}, "consent.show.geography: not a setting"},
      {"consent", "set", {"formAvailable", "yes"}, "\"formAvailable\" takes true or false, not \"yes\""},
  };
  // A full copy, so that the comparison after the loop catches a refused command that left even an
  // empty entry behind.
  const nlohmann::json before = p.data();
  for (auto& c : bad) EXPECT_NE(p.Command(c.target, c.action, c.args).find(c.says), std::string::npos) << c.says;
  EXPECT_EQ(p.data(), before) << "nothing refused was kept";
  // A value that reads as JSON is stored as such, here a list with an object in it. The bare word
  // EEA is not JSON and is kept as a text.
  EXPECT_EQ(p.Command("admob", "set", {"adapters", R"([{"name": "a", "state": 1}])"}), "");
  EXPECT_EQ(p.Command("consent", "set", {"geography", "EEA"}), "");
  EXPECT_EQ(p.Text("consent", {}, "geography", ""), "EEA");
}

// Every setting each stand-in reads, in every place it reads it, with values of their kinds.
TEST_F(PlanTest, EverySettingTheStandInsReadIsTaken) {
  std::string err;
  // Checks the kind of each value and not its meaning: the geography "Moon" and the id 7 pass
  // here, and the consent code warns about them when it reads them. Empty objects, empty lists and
  // zero delays are allowed as well.
  EXPECT_TRUE(Plan::Get().LoadText(R"({
      "mediation": {"delay": 0, "revenue": "nan", "network": "Net", "rewardTime": 1e300, "autoClose": 0,
                    "refresh": 0, "default": "fill",
                    "init": {"queue": ["late 2"]}, "interstitial": {"autoClose": 6, "revenue": -1},
                    "rewarded": {"rewardTime": 0.5, "queue": []}, "appopen": {}, "banner": {"refresh": 10},
                    "mrec": {"network": "M", "revenue": 0.002}, "unit-3": {"delay": 2}},
      "admob": {"adapters": [{"name": "a", "state": 0, "description": "Timeout"}, {"name": "b"}], "delay": 0.5,
                "revenue": 0.0015, "currency": "EUR", "autoClose": 3,
                "init": {"adapters": [], "default": "silent"}, "interstitial": {"autoClose": 1},
                "appopen": {"revenue": 1}, "banner": {"currency": "USD"}},
      "consent": {"geography": "EEA", "formAvailable": true, "debugGeography": "Moon", "testDeviceHashedIds": [7],
                  "delay": 1, "update": {"delay": 0}, "load": {"queue": ["empty"]}, "show": {"default": "fail 2"}},
      "online": {"delay": 1, "init": {"delay": 0.5, "queue": ["fill"]}},
      "remote-config": {"delay": 2, "fetch": {"default": "silent"}}})",
                                   &err))
      << err;
}

// Once the game has named its ad units, a subject that is neither a format nor one of them is a
// misspelling, in the file and in the scenario command alike.
TEST_F(PlanTest, WithTheGamesAdUnitsKnownAnyOtherSubjectIsRefused) {
  Plan& p = Plan::Get();
  // From here on the service's subjects are a closed list: its formats, "init" and these two
  // units.
  p.SetAdUnits("mediation", {"test-interstitial", "test-rewarded"});
  std::string err;
  // A known unit and a format are both taken, even when the entry is an empty object.
  EXPECT_TRUE(p.LoadText(R"({"mediation": {"test-rewarded": {"rewardTime": 2}, "interstitial": {}}})", &err)) << err;
  // Without the named units the misspelt "interstital" would pass as the id of some ad unit and
  // its queue would never be used.
  EXPECT_FALSE(p.LoadText(R"({"mediation": {"interstital": {"queue": ["fail 204"]}}})", &err));
  EXPECT_NE(err.find("mediation.interstital: not a setting (queue, default, delay, revenue, network, rewardTime, "
                     "autoClose or refresh) nor a subject (init, interstitial, rewarded, appopen, banner, mrec or an "
                     "ad unit of the game (test-interstitial, test-rewarded))"),
            std::string::npos)
      << err;
  // An empty entry is refused too, since it is the name that is wrong and not what it holds.
  EXPECT_FALSE(p.LoadText(R"({"mediation": {"test-rewardd": {}}})", &err));
  // The second network's units are its own: not known yet, any id is one.
  EXPECT_TRUE(p.LoadText(R"({"admob": {"test-rewarded": {"autoClose": 1}}})", &err)) << err;
  // The command goes through the same check of subjects as the file, so a typing error in a
  // scenario shows up at once.
  EXPECT_NE(p.Command("mediation/interstital", "queue", {"fail 204"}).find("mediation.interstital: not a setting"),
            std::string::npos);
  EXPECT_EQ(p.Command("mediation/test-interstitial", "queue", {"fail 204"}), "");
}

TEST(StripControlTest, RemovesControlCharactersAndKeepsTheRest) {
  // Removed are the codes below 0x20, 0x7f and the two-byte characters from c2 80 to c2 9f. Only
  // the escape byte of a colour code goes, so "[31m" stays. The cat's bytes 9f and 90 must
  // survive, since they belong to a longer character, and c2 a0 lies just past the range. The text
  // with a zero byte needs its length of 8, or it would end after "nul".
  struct {
    std::string in, out;
  } cases[] = {
      {"plain text", "plain text"},
      {"line\nbreak\r\tand\x1b[31mcolour", "linebreakand[31mcolour"},
      {std::string("nul\0byte", 8), "nulbyte"},
      {"del\x7f", "del"},
      {"c1\xc2\x85next\xc2\x9f", "c1next"},
      {"caf\xc3\xa9 \xc2\xa0ok \xf0\x9f\x90\xb1", "caf\xc3\xa9 \xc2\xa0ok \xf0\x9f\x90\xb1"},
      {"cut at end \xc2", "cut at end \xc2"},
  };
  // The lone c2 in the last case has no byte after it, so the cleaner must check the length before
  // looking at the next byte.
  for (auto& c : cases) EXPECT_EQ(services::StripControl(c.in), c.out);
}

}  // namespace
