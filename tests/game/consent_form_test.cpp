// The consent form's flow: shown where consent is needed, the answer kept and reported, errors
// counted as no consent, and a form closed without a choice back once only.
#include "Scripts/Ads/GDPRS.h"

#include <optional>

#include "Scripts/Ads/PlayerConsent.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "support/ConsentWorld.h"

namespace {
class ConsentFormTest : public ConsentWorldTest {
 protected:
  // A new start: a fresh world with the form's component, run for a while.
  GDPRS* Start(double seconds = 3) {
    Engine::Reset();
    auto* o = SceneObject::Create("AdsManager");
    DontDestroyOnLoad(o);
    GDPRS* g = o->AddComponent<GDPRS>();
    Seconds(seconds);
    return g;
  }
  static bool FormUp() {
    auto* o = Engine::Get().FindByName("ConsentForm", false);
    return o != nullptr;
  }
  static void Press(const char* button) {
    Button* b = UI::FindButton(button);
    ASSERT_TRUE(b) << button;
    ASSERT_TRUE(b->Press()) << button;
  }
};
}  // namespace

TEST_F(ConsentFormTest, InTheEeaTheFormShowsAndConsentIsKeptForTheNextStart) {
  Plan(R"({"geography":"EEA"})");
  GDPRS* g = Start();
  ASSERT_TRUE(FormUp());
  EXPECT_FALSE(g->flowEnded()) << "the flow waits for the player";
  Press("ConsentFormConsentButton");
  EXPECT_FALSE(FormUp());
  Seconds(2);
  EXPECT_TRUE(g->flowEnded());
  EXPECT_TRUE(g->consentGiven());

  LogCapture log;
  g = Start();
  EXPECT_FALSE(FormUp()) << "the kept choice needs no form";
  EXPECT_TRUE(g->flowEnded());
  EXPECT_TRUE(g->consentGiven());
  EXPECT_EQ(log.Count("[consent] consent form shown"), 0);
}

TEST_F(ConsentFormTest, DoNotConsentEndsTheFlowWithoutConsent) {
  Plan(R"({"geography":"EEA"})");
  GDPRS* g = Start();
  Press("ConsentFormDoNotConsentButton");
  Seconds(2);
  EXPECT_TRUE(g->flowEnded());
  EXPECT_FALSE(g->consentGiven());
  g = Start();
  EXPECT_FALSE(FormUp());
  EXPECT_FALSE(g->consentGiven());
}

TEST_F(ConsentFormTest, OutsideTheEeaNoFormAndConsentIsNotNeeded) {
  Plan(R"({"geography":"NotEEA"})");
  LogCapture log;
  GDPRS* g = Start();
  EXPECT_FALSE(FormUp());
  EXPECT_TRUE(g->flowEnded());
  EXPECT_TRUE(g->consentGiven());
  EXPECT_TRUE(log.Contains("geography NotEEA from the device"));
}

TEST_F(ConsentFormTest, DebugGeographyComesOnlyFromTheTestSetting) {
  LogCapture log;
  Start();
  EXPECT_TRUE(log.Contains("geography NotEEA from the device")) << "no debug geography by default";
  Plan(R"({"geography":"NotEEA","debugGeography":"EEA","testDeviceHashedIds":["33BE2250B43518CCDA7DE426D04EE231"]})");
  log.Clear();
  Start();
  EXPECT_TRUE(log.Contains("geography EEA from the debug settings"));
  EXPECT_TRUE(FormUp());
}

TEST_F(ConsentFormTest, AnUpdateErrorLogsOnceShowsNoFormAndCountsAsNoConsent) {
  Plan(R"({"geography":"EEA","update":{"default":"fail \"the consent server is unreachable\""}})");
  LogCapture log;
  GDPRS* g = Start();
  EXPECT_FALSE(FormUp());
  EXPECT_TRUE(g->flowEnded());
  EXPECT_FALSE(g->consentGiven());
  int errors = 0;
  for (const auto& l : log.lines()) errors += l.level == LogLevel::Error;
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(log.Contains("FormError(code 1): the consent server is unreachable"));
}

TEST_F(ConsentFormTest, LoadAndShowErrorsEndTheFlowWithoutConsent) {
  for (const char* plan : {R"({"geography":"EEA","load":{"default":"fail 7"}})", R"({"geography":"EEA","show":{"default":"fail \"busy\""}})"}) {
    Plan(plan);
    LogCapture log;
    GDPRS* g = Start();
    EXPECT_FALSE(FormUp()) << plan;
    EXPECT_TRUE(g->flowEnded()) << plan;
    EXPECT_FALSE(g->consentGiven()) << plan;
    EXPECT_EQ(log.Count("FormError(code "), 2) << plan;  // the module's line and the game's error
  }
}

TEST_F(ConsentFormTest, AFormClosedWithoutAChoiceComesBackOnceAStart) {
  Plan(R"({"geography":"EEA"})");
  LogCapture log;
  GDPRS* g = Start();
  Press("ConsentFormDismissButton");
  Seconds(2);
  ASSERT_TRUE(FormUp()) << "back once";
  Press("ConsentFormDismissButton");
  Seconds(3);
  EXPECT_FALSE(FormUp()) << "not again and again";
  EXPECT_EQ(log.Count("[consent] consent form shown"), 2);
  EXPECT_TRUE(g->flowEnded());
  EXPECT_FALSE(g->consentGiven());
  Start();
  EXPECT_TRUE(FormUp()) << "the next start asks again";
}

TEST_F(ConsentFormTest, TheFlowSurvivesItsComponentGoingAway) {
  Plan(R"({"geography":"EEA"})");
  Engine::Reset();
  auto* o = SceneObject::Create("AdsManager");
  o->AddComponent<GDPRS>();
  Frame();
  Destroy(o);
  Seconds(3);  // the answers arrive for a component that is gone
  EXPECT_FALSE(FormUp());
}

namespace {
struct UpdateCounter : Behaviour {
  int updates = 0;
  void Update() override { ++updates; }
};
}  // namespace

// The form takes the game's place while it is up: the game stands still until it is answered.
TEST_F(ConsentFormTest, TheGameStandsStillWhileTheFormIsUp) {
  Plan(R"({"geography":"EEA"})");
  Start();
  ASSERT_TRUE(FormUp());
  auto* game = SceneObject::Create("Game")->AddComponent<UpdateCounter>();
  const double time = Time::time;
  Seconds(5);
  EXPECT_EQ(game->updates, 0);
  EXPECT_EQ(Time::time, time);
  Press("ConsentFormConsentButton");
  Seconds(1);
  EXPECT_EQ(game->updates, 60);
  EXPECT_NEAR(Time::time - time, 1, 1e-3);
}

// The ads wait for the form of the run while it is there and has not answered: a second form
// (the object of a second ad manager, destroyed at once) does not take its place, a form gone
// keeps nothing waiting, and an emptied world forgets the answers.
TEST_F(ConsentFormTest, TheAdsWaitForTheRunsFormWhileItIsThere) {
  Plan(R"({"geography":"EEA"})");
  GDPRS* g = Start();
  ASSERT_TRUE(FormUp());
  EXPECT_TRUE(PlayerConsent::FormPending());
  EXPECT_TRUE(PlayerConsent::Unanswered());

  auto* second = SceneObject::Create("AdsManager");
  second->AddComponent<GDPRS>();
  Destroy(second);
  Frame();
  EXPECT_TRUE(PlayerConsent::FormPending()) << "the first form is still the one waited for";

  Press("ConsentFormConsentButton");
  Seconds(2);
  ASSERT_TRUE(g->answered());
  EXPECT_FALSE(PlayerConsent::FormPending());
  EXPECT_EQ(PlayerConsent::FormAnswer(), std::optional<bool>(true)) ;
  EXPECT_TRUE(PlayerConsent::Given());

  Engine::Reset();
  EXPECT_FALSE(PlayerConsent::FormPending());
  EXPECT_EQ(PlayerConsent::FormAnswer(), std::nullopt);
  EXPECT_FALSE(PlayerConsent::Given());

  auto* o = SceneObject::Create("AdsManager");
  o->AddComponent<GDPRS>();
  ASSERT_TRUE(PlayerConsent::FormPending());
  Destroy(o);
  Frame();
  EXPECT_FALSE(PlayerConsent::FormPending()) << "a form that went keeps nothing waiting";
}
