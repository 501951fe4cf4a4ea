// The services core: the scheduler, multicast events, the plan and the text cleaner.
#include <gtest/gtest.h>

#include <string>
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
  s.After(0, [&] { ran.push_back("now"); });
  s.After(1, [&] { ran.push_back("one"); });
  s.After(0.5, [&] { ran.push_back("half"); });
  EXPECT_TRUE(ran.empty()) << "never inside the causing call";
  Frame();
  EXPECT_EQ(ran, std::vector<std::string>{"now"});
  Time::timeScale = 0;  // SDK timers do not follow the game's time scale
  Seconds(1.05);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "half", "one"}));
}

TEST_F(SchedulerTest, WorkScheduledWhileDeliveringWaitsAndCancelledWorkNeverRuns) {
  std::vector<int> ran;
  Scheduler& s = Scheduler::Get();
  Scheduler::Id later = 0;
  s.After(0, [&] {
    ran.push_back(1);
    s.After(0, [&] { ran.push_back(2); });
    s.Cancel(later);
  });
  later = s.After(0, [&] { ran.push_back(99); });
  Frame();
  EXPECT_EQ(ran, std::vector<int>{1});
  Frame();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  s.Cancel(later);  // safe on a finished id
  const Scheduler::Id gone = s.After(5, [&] { ran.push_back(3); });
  Engine::Reset();  // nothing survives an emptied world
  EXPECT_FALSE(s.Pending(gone));
}

class EventTest : public WorldTest {};

TEST_F(EventTest, HandlersAddRemoveAndClear) {
  services::Event<int> e;
  std::vector<std::string> seen;
  auto a = e.Add([&](int v) { seen.push_back("a" + std::to_string(v)); });
  services::Event<int>::Token b = 0;
  b = e.Add([&](int v) {
    seen.push_back("b" + std::to_string(v));
    e.Remove(b);  // a handler may remove itself while the event is raised
    e.Add([&](int w) { seen.push_back("c" + std::to_string(w)); });
  });
  e.Invoke(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1"}));
  e.Invoke(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "a2", "c2"}));
  EXPECT_TRUE(e.Remove(a));
  EXPECT_FALSE(e.Remove(a));
  e.Clear();
  EXPECT_TRUE(e.empty());
  e.Invoke(3);
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(EventTest, AHandlerOfADestroyedOwnerIsNeverCalled) {
  services::Event<> e;
  auto* owner = SceneObject::Create("Owner");
  int calls = 0;
  e.Add(owner, [&] { ++calls; });
  e.Invoke();
  Destroy(owner);
  Frame();
  e.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(e.size(), 0u);
}

TEST(OutcomeTest, ParsesEveryFormAndRefusesTheRest) {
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
      EXPECT_NE(err.find(c.text), std::string::npos) << err;
      continue;
    }
    EXPECT_EQ(o->kind, c.kind) << c.text;
    if (c.kind == Outcome::Kind::Fill) {
      EXPECT_EQ(o->delay, c.number) << c.text;
    } else if (c.kind == Outcome::Kind::Late) {
      EXPECT_EQ(o->late, c.number) << c.text;
    } else if (c.kind == Outcome::Kind::Fail && c.number != 0) {
      EXPECT_EQ(o->code, int(c.number)) << c.text;
    }
  }
  EXPECT_EQ(services::ParseOutcome("fail \"no ads\"")->message, "no ads");
}

class PlanTest : public ::testing::Test {
 protected:
  void TearDown() override { Plan::Get().Clear(); }
  static std::string Kinds(const std::string& service, const std::vector<std::string>& subjects, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += Plan::Get().Next(service, subjects).text + ";";
    return out;
  }
};

TEST_F(PlanTest, QueueThenDefaultThenTheServiceDefaultThenFill) {
  std::string err;
  ASSERT_TRUE(Plan::Get().LoadText(R"({"mediation": {"default": "empty", "delay": 2,
      "interstitial": {"queue": ["fail 204", "late 3"], "default": "fill 0.5", "revenue": 0.5},
      "unit-7": {"queue": ["silent"]}}})", &err)) << err;
  EXPECT_EQ(Kinds("mediation", {"unit-1", "interstitial"}, 3), "fail 204;late 3;fill 0.5;");
  // The unit's own entry comes first; once its queue is used up the service's default serves.
  EXPECT_EQ(Kinds("mediation", {"unit-7", "rewarded"}, 2), "silent;empty;");
  EXPECT_EQ(Kinds("online", {"init"}, 1), "fill;");
  // Settings: the first subject that has one, else the service's own.
  Plan& p = Plan::Get();
  EXPECT_EQ(p.Number("mediation", {"unit-1", "interstitial"}, "revenue", 9), 0.5);
  EXPECT_EQ(p.Number("mediation", {"rewarded"}, "revenue", 9), 9);
  EXPECT_EQ(p.FillDelay("mediation", {"rewarded"}, *services::ParseOutcome("fill")), 2);
  EXPECT_EQ(p.FillDelay("mediation", {"rewarded"}, *services::ParseOutcome("fill 0.25")), 0.25);
  EXPECT_EQ(p.Text("mediation", {}, "network", "TestNetwork"), "TestNetwork");
}

TEST_F(PlanTest, ABadPlanIsAClearErrorAndKeepsThePlanBefore) {
  ASSERT_TRUE(Plan::Get().LoadText(R"({"mediation": {"default": "empty"}})", nullptr));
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
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_FALSE(Plan::Get().LoadText(c.text, &err)) << c.text;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  EXPECT_EQ(Kinds("mediation", {"rewarded"}, 1), "empty;");
}

TEST_F(PlanTest, TheServiceCommandChangesThePlanMidRun) {
  Plan& p = Plan::Get();
  EXPECT_EQ(p.Command("mediation/interstitial", "queue", {"fail 204", "fail -1000"}), "");
  EXPECT_EQ(p.Command("mediation/interstitial", "default", {"empty"}), "");
  EXPECT_EQ(p.Command("mediation/interstitial", "set", {"rewardTime", "2.5"}), "");
  EXPECT_EQ(p.Command("mediation", "set", {"network", "Other"}), "");
  EXPECT_EQ(Kinds("mediation", {"interstitial"}, 3), "fail 204;fail -1000;empty;");
  EXPECT_EQ(p.Number("mediation", {"interstitial"}, "rewardTime", 5), 2.5);
  EXPECT_EQ(p.Text("mediation", {"interstitial"}, "network", ""), "Other");
  EXPECT_EQ(p.Command("mediation/interstitial", "queue", {"late 2"}), "");
  EXPECT_EQ(p.Command("mediation/interstitial", "clear", {}), "");
  EXPECT_EQ(Kinds("mediation", {"interstitial"}, 1), "empty;");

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
  };
  for (auto& c : bad) EXPECT_NE(p.Command(c.target, c.action, c.args).find(c.says), std::string::npos) << c.says;
}

TEST(StripControlTest, RemovesControlCharactersAndKeepsTheRest) {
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
  for (auto& c : cases) EXPECT_EQ(services::StripControl(c.in), c.out);
}

}  // namespace
