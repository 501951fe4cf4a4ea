// The consent module's stand-in: answers in later frames, the kept choice, forms shown once,
// and the plan's consent settings.
#include "services/consent/Consent.h"

#include "engine/storage/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "support/ConsentWorld.h"

using namespace consent;

namespace {
class ConsentTest : public ConsentWorldTest {
 protected:
  // Updates and waits for the answer; returns the error, if any.
  std::optional<FormError> Updated(RequestParameters r = {}) {
    // Checks both halves of the contract: no answer during the call, and one within 600 frames.
    // The limit turns a missing answer into a failed test instead of an endless loop.
    bool done = false;
    std::optional<FormError> error;
    ConsentInformation::Update(r, [&](std::optional<FormError> e) {
      done = true;
      error = e;
    });
    EXPECT_FALSE(done) << "answered inside the call";
    for (int i = 0; i < 600 && !done; ++i) Frame();
    EXPECT_TRUE(done);
    return error;
  }
  // The load's error is dropped. A failed load or no answer within 600 frames gives back an empty
  // form, so callers assert on the result before using it.
  FormRef Loaded() {
    FormRef form;
    bool done = false;
    ConsentForm::Load([&](FormRef f, std::optional<FormError>) {
      form = f;
      done = true;
    });
    for (int i = 0; i < 600 && !done; ++i) Frame();
    return form;
  }
};
}  // namespace

TEST_F(ConsentTest, GeographyDecidesWhetherConsentIsRequired) {
  // A debug geography beats the plan's: EEA with NotEEA gives NotRequired, and NotEEA with EEA
  // gives Required. Disabled counts as no override, so the plan's EEA stands. The last case shows
  // that consent can be required while no form is available.
  struct Case {
    const char* plan;
    std::optional<DebugGeography> debug;
    ConsentStatus status;
    bool form;
  } cases[] = {
      {R"({})", std::nullopt, ConsentStatus::NotRequired, false},
      {R"({"geography":"EEA"})", std::nullopt, ConsentStatus::Required, true},
      {R"({"geography":"RegulatedUSState"})", std::nullopt, ConsentStatus::Required, true},
      {R"({"geography":"EEA"})", DebugGeography::NotEEA, ConsentStatus::NotRequired, false},
      {R"({"geography":"NotEEA"})", DebugGeography::EEA, ConsentStatus::Required, true},
      {R"({"geography":"EEA"})", DebugGeography::Disabled, ConsentStatus::Required, true},
      {R"({"geography":"EEA","formAvailable":false})", std::nullopt, ConsentStatus::Required, false},
  };
  for (const auto& c : cases) {
    Engine::Reset();  // a new start
    Plan(c.plan);
    RequestParameters r;
    // Without a debug value the request carries no debug settings at all, which is a different
    // input from settings that say Disabled.
    if (c.debug) r.debugSettings = DebugSettings{*c.debug, {}};
    EXPECT_FALSE(Updated(r)) << c.plan;
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), c.status) << c.plan;
    EXPECT_EQ(ConsentInformation::IsConsentFormAvailable(), c.form) << c.plan;
  }
}

TEST_F(ConsentTest, TheChoiceIsKeptInTheDataFolderForTheNextStart) {
  Plan(R"({"geography":"EEA","delay":0})");
  ASSERT_FALSE(Updated());
  FormRef form = Loaded();
  ASSERT_TRUE(form);
  // Starts out holding an error, so that finding it empty later proves the callback ran and
  // reported none.
  std::optional<FormError> shown = FormError{};
  bool dismissed = false;
  form->Show([&](std::optional<FormError> e) {
    dismissed = true;
    shown = e;
  });
  ASSERT_TRUE(UI::FindButton("ConsentFormConsentButton"));
  UI::FindButton("ConsentFormConsentButton")->Press();
  EXPECT_FALSE(dismissed) << "the dismissal comes in a later frame";
  Frame();
  EXPECT_TRUE(dismissed);
  EXPECT_FALSE(shown);
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);
  EXPECT_TRUE(Files::Exists(dir / "consent.json"));

  Engine::Reset();  // the next start: only the data folder carries over
  // No form is shown after the restart: the update alone must bring back the stored choice.
  ASSERT_FALSE(Updated());
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);
  EXPECT_TRUE(ConsentInformation::HasConsent());
}

TEST_F(ConsentTest, AnUnreadableKeptChoiceAsksAgain) {
  // The text lacks its closing brace, so it is not valid JSON. The update must still succeed and
  // treat the user as not yet asked.
  ASSERT_TRUE(Files::WriteAtomic(dir / "consent.json", "{\"choice\":\"maybe\""));
  Plan(R"({"geography":"EEA"})");
  LogCapture log;
  ASSERT_FALSE(Updated());
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required);
  EXPECT_FALSE(ConsentInformation::HasConsent());
  EXPECT_TRUE(log.Contains("[consent] the kept choice cannot be read"));
}

TEST_F(ConsentTest, AFormShowsOnceAndOneAtATime) {
  Plan(R"({"geography":"EEA","delay":0})");
  ASSERT_FALSE(Updated());
  // Both forms are loaded before either is shown, so the refusal below is about showing and not
  // about loading.
  FormRef a = Loaded(), b = Loaded();
  ASSERT_TRUE(a && b);
  std::vector<std::optional<FormError>> answers;
  auto keep = [&](std::optional<FormError> e) { answers.push_back(e); };
  a->Show(keep);
  b->Show(keep);  // while a is up
  Frame();
  // The first answer is the refusal of b, code 3; a is still open and has not answered yet.
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->code, 3);
  UI::FindButton("ConsentFormDismissButton")->Press();
  Frame();
  ASSERT_EQ(answers.size(), 2u);
  // This is a's own answer. Closing without a choice is not an error, and the status stays as it
  // was.
  EXPECT_FALSE(answers[1]);
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required) << "dismissed without a choice";
  a->Show(keep);  // a second time
  Frame();
  ASSERT_EQ(answers.size(), 3u);
  ASSERT_TRUE(answers[2]);
  // A form shown twice gets code 4, distinct from the 3 for a form shown while another is up.
  EXPECT_EQ(answers[2]->code, 4);
}

TEST_F(ConsentTest, PlannedErrorsAnswerWithTheirMessageCleaned) {
  // The JSON escape becomes a real line break in the message. Cleaning removes it without putting
  // a space in its place, so "no", break, "network" becomes "nonetwork".
  Plan(R"({"geography":"EEA","update":{"queue":["fail \"no\nnetwork\""]}})");
  LogCapture log;
  auto e = Updated();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Text(), "FormError(code 1): nonetwork");
  EXPECT_TRUE(log.Contains("[consent] consent information update failed: FormError(code 1): nonetwork"));
  // A failed first update decides nothing, so the status is neither Required nor NotRequired.
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Unknown);
}

TEST_F(ConsentTest, BadPlanValuesAreWarnedAboutAndTakeTheirDefault) {
  Plan(R"({"geography":"Mars","debugGeography":"Moon","testDeviceHashedIds":["33be2250b43518ccda7de426d04ee231",
          "333422B3F7088CEC57E7E9C24342C760", 7]})");
  LogCapture log;
  auto d = TestDebugSettings();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->geography, DebugGeography::Disabled);
  // Of the three entries only the upper-case id is kept. The same id in lower case and the number
  // 7 are dropped, each with a warning.
  EXPECT_EQ(d->testDeviceHashedIds, std::vector<std::string>{"333422B3F7088CEC57E7E9C24342C760"});
  // The debug settings read above are not passed on here, so the result comes from the plan's
  // unusable "Mars" alone.
  EXPECT_FALSE(Updated());
  EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::NotRequired) << "the device's default";
  EXPECT_TRUE(log.Contains("\"geography\" is not a geography: Mars"));
  EXPECT_TRUE(log.Contains("left out: \"33a5dcf0a6e32cb07558f2469f163ae8\""));
  EXPECT_TRUE(log.Contains("left out: 7"));
}

TEST_F(ConsentTest, NoDebugSettingsWithoutTheTestSetting) {
  EXPECT_FALSE(TestDebugSettings());
  Plan(R"({"geography":"EEA"})");
  // A plan's geography on its own is not a debug setting, so there is still nothing to return.
  EXPECT_FALSE(TestDebugSettings());
}
