// The remote switches, links and timings reaching the game: fall-backs, copies into the ad
// manager, the start-up order and what a bad document does.
#include <gtest/gtest.h>

#include <fstream>

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "engine/device/Application.h"
#include "engine/storage/DataFolder.h"
#include "scenes/AdsManagerObject.h"
#include "services/core/Plan.h"
#include "services/online/RemoteConfig.h"
#include "support/Run.h"
#include "support/World.h"

namespace {

// Each test writes a JSON document to disk, names it as the remote source, builds the persistent
// object and runs game time until the fetch has landed, then compares fields, the manager's copies
// and the log. The order matters: document and plan come before the Seconds call that lets
// start-up and fetch happen. A field counts as read only if its value could not have been there
// already, so several tests first set it to something else.
class RemoteConfigurationSettingTest : public MemoryStoreTest {
 protected:
  void SetUp() override {
    MemoryStoreTest::SetUp();
    DataFolder::SetOverride(data.path);
    Application::SetOnline(true);
    // Even a test with no plan of its own needs this call, because it is what puts the silent
    // mediation start-up in place.
    Plan("{}");
  }
  // The source, the plan and the folder override are reached through static calls and outlive the
  // fixture, so each is put back here or the next test would inherit it.
  void TearDown() override {
    online::RemoteConfigService::Instance().SetSource("");
    services::Plan::Get().Clear();
    MemoryStoreTest::TearDown();
    DataFolder::Reset();
  }
  void Document(const std::string& json) {
    const std::string path = data.path + "/remote.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the service is told where the file is.
    std::ofstream(path) << json;
    online::RemoteConfigService::Instance().SetSource(path);
  }
  // The mediation network never finishes its start-up here, so that only LoadAllAds asks for
  // an interstitial ("Load Inters AppLovin").
  void Plan(const std::string& json) {
    // The parse result is dereferenced unchecked, so callers must pass valid JSON, and an object,
    // since a key is set on it next.
    Json plan = *JsonParse(json, nullptr);
    // This overwrites any "mediation" entry in the caller's plan, so a test cannot choose another
    // start-up for that network through this helper.
    plan["mediation"] = Json::parse(R"({"init":{"default":"silent"}})");
    std::string err;
    // A failed ASSERT leaves only this helper; the test is marked as failed but carries on.
    ASSERT_TRUE(services::Plan::Get().LoadText(plan.dump(), &err)) << err;
  }
  // The persistent object as the first scene builds it, or without its ad manager.
  RemoteConfigurationSetting* Build(bool withManager = true) {
    // This path returns before manager is assigned, so in a fresh test it stays null and must not
    // be dereferenced.
    if (!withManager) return SceneObject::Create("AdsManager")->AddComponent<RemoteConfigurationSetting>();
    SceneObject* o = BuildAdsManager();
    manager = o->GetComponent<Ads_Manager>();
    return o->GetComponent<RemoteConfigurationSetting>();
  }
  // The index of the first line containing text, or -1.
  int Line(const std::string& text) const {
    const auto& lines = log.lines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text.find(text) != std::string::npos) return int(i);
    return -1;
  }

  TempDir data;
  LogCapture log;
  Ads_Manager* manager = nullptr;
};

TEST_F(RemoteConfigurationSettingTest, ADocumentWithoutTheKeysGivesEachItsFallback) {
  Document("{}");
  auto* rc = Build();
  Seconds(2.5);
  EXPECT_TRUE(rc->adInitializattion);
  EXPECT_TRUE(rc->bannerad);
  EXPECT_FALSE(rc->adaptiveBanner);
  for (bool on : {rc->bannerad2, rc->mediumad, rc->interstitialad, rc->isadmobintersital, rc->appopenad,
                  rc->doubleAppopen, rc->isadmobappopen, rc->interclosead, rc->interstitialAdOnClick1,
                  rc->interstitialAdOnClick2, rc->interstitialAdOnClick3, rc->interstitialAdOnClick4})
    EXPECT_TRUE(on);
  EXPECT_EQ(rc->privacyPolicyLink, "");
  EXPECT_EQ(rc->moreGamesLink, "");
  EXPECT_EQ(rc->rateUsLink, "");
  // Zero is the fallback for the interval and means no breaks.
  EXPECT_EQ(rc->ingameadTime, 0.0f);
  EXPECT_TRUE(manager->isAdmobAppOpen);
  EXPECT_EQ(manager->privacyPolicyLink, "");
  EXPECT_TRUE(log.Contains("Fetched value for 'someKey': defaultValue"));
  // A count of exactly one shows both that the fetch led to LoadAllAds and that it did so once.
  EXPECT_EQ(log.Count("Load Inters AppLovin"), 1);  // the ads were started
  EXPECT_EQ(RemoteConfigurationSetting::instance(), Ref<RemoteConfigurationSetting>(rc));
}

TEST_F(RemoteConfigurationSettingTest, EveryKeyIsReadIntoItsFieldAndTheManagerGetsItsCopies) {
  // Every value here is the opposite of, or different from, its fallback: adaptiveBanner is true
  // where the fallback is false, and the other switches are false where it is true. A key that was
  // skipped or misspelt would therefore show up as a failed check.
  Document(R"({"adInitializattion":false,"bannerad":false,"adaptiveBanner":true,"bannerad2":false,
    "mediumad":false,"interstitialad":false,"isadmobintersital":false,"appopenad":false,"doubleAppopen":false,
    "isadmobappopen":false,"interclosead":false,"privacyPolicyLink":"https://example.test/privacy",
    "moreGamesLink":"https://example.test/more","rateUsLink":"http://example.test/rate","ingameadTime":90.5,
    "interstitialAdOnClick1":false,"interstitialAdOnClick2":false,"interstitialAdOnClick3":false,
    "interstitialAdOnClick4":false,"someKey":"hello"})");
  auto* rc = Build();
  // Set to true by hand so that the false found later can only come from the copy made after the
  // fetch.
  manager->isAdmobAppOpen = true;
  Seconds(2.5);
  EXPECT_FALSE(rc->adInitializattion);
  EXPECT_TRUE(rc->adaptiveBanner);
  for (bool on : {rc->bannerad, rc->bannerad2, rc->mediumad, rc->interstitialad, rc->isadmobintersital,
                  rc->appopenad, rc->doubleAppopen, rc->isadmobappopen, rc->interclosead, rc->interstitialAdOnClick1,
                  rc->interstitialAdOnClick2, rc->interstitialAdOnClick3, rc->interstitialAdOnClick4})
    EXPECT_FALSE(on);
  EXPECT_EQ(rc->privacyPolicyLink, "https://example.test/privacy");
  EXPECT_EQ(rc->moreGamesLink, "https://example.test/more");
  EXPECT_EQ(rc->rateUsLink, "http://example.test/rate");
  EXPECT_FLOAT_EQ(rc->ingameadTime, 90.5f);
  // Switched off, the ads stay off, and the manager still gets both copies.
  EXPECT_FALSE(manager->isAdmobAppOpen);
  EXPECT_EQ(manager->privacyPolicyLink, "https://example.test/privacy");
  EXPECT_TRUE(log.Contains("Fetched value for 'someKey': hello"));
  EXPECT_FALSE(log.Contains("Load Inters AppLovin"));
}

TEST_F(RemoteConfigurationSettingTest, StartUpLogsInOrderAndTheSceneValuesHoldUntilTheFetchCompletes) {
  Document(R"({"bannerad":false,"ingameadTime":30})");
  // The delay gives a window to look into: start at 1 s plus 2 s held back makes about 3 s, so the
  // checks at 2.5 s see the scene's values and those at 3.5 s see the document's.
  Plan(R"({"remote-config":{"delay":2}})");
  auto* rc = Build();
  rc->bannerad = true;  // as the scene sets it
  rc->ingameadTime = 60;
  Seconds(2.5);  // started after 1 s, fetched, held back 2 s
  EXPECT_TRUE(rc->bannerad);
  EXPECT_EQ(rc->ingameadTime, 60);
  EXPECT_EQ(manager->privacyPolicyLink, "");
  Seconds(1);
  EXPECT_FALSE(rc->bannerad);
  EXPECT_EQ(rc->ingameadTime, 30);
  const int init = Line("Ostra Services initialized successfully."), fetch = Line("[remote-config] fetch requested"),
            origin = Line("Using remote configuration values."), some = Line("Fetched value for 'someKey': ");
  // Line gives -1 for a missing text, so this check has to come with the chain below: once init is
  // at least 0, each larger index proves that its line exists as well as its place in the order.
  EXPECT_GE(init, 0);
  EXPECT_LT(init, fetch);
  EXPECT_LT(fetch, origin);
  EXPECT_LT(origin, some);
  // The capital letter matters: fallback warnings say "using" in lower case and do not match, so
  // this counts the line that tells where the values came from.
  EXPECT_EQ(log.Count("Using "), 1);
}

TEST_F(RemoteConfigurationSettingTest, AFailedStartUpIsLoggedAndTheFetchStillRuns) {
  // JSON turns the escapes into a real line break and a real escape character. The log is expected
  // to drop both and keep the printable rest, giving "lineone[31m"; the failure text in the plan
  // loses its line break in the same way.
  Document(R"({"mediumad":false,"someKey":"line\none\u001b[31m"})");
  Plan(R"({"online":{"init":{"queue":["fail \"services\ndown\""]}}})");
  auto* rc = Build();
  Seconds(2.5);
  const int failed = Line("Failed to initialize Ostra Services: servicesdown");
  // ASSERT rather than EXPECT, because the result is used as an index next and -1 would read
  // outside the log.
  ASSERT_GE(failed, 0);
  EXPECT_EQ(log.lines()[failed].level, LogLevel::Error);
  EXPECT_FALSE(log.Contains("Ostra Services initialized successfully."));
  EXPECT_GT(Line("Using remote configuration values."), failed);
  EXPECT_FALSE(rc->mediumad);
  EXPECT_TRUE(log.Contains("Fetched value for 'someKey': lineone[31m"));
}

TEST_F(RemoteConfigurationSettingTest, WhereTheServicesNeverAnswerTheSceneValuesStay) {
  Document(R"({"bannerad":false})");
  // The two plans stop the sequence at different points: the first never answers the start-up, the
  // second never answers the fetch.
  for (const char* plan : {R"({"online":{"init":{"default":"silent"}}})", R"({"remote-config":{"fetch":{"default":"silent"}}})"}) {
    SCOPED_TRACE(plan);
    Engine::Reset();
    Plan(plan);
    auto* rc = Build();
    rc->bannerad = true;
    Seconds(3);
    EXPECT_TRUE(rc->bannerad);
    // True is also the fallback for bannerad, so the flag alone could not tell an untouched field
    // from one filled with its fallback; the absent log line settles it.
    EXPECT_FALSE(log.Contains("Fetched value for 'someKey'"));
  }
}

// From 10 s to a day, and 0 (no breaks), an interval is taken as it stands.
TEST_F(RemoteConfigurationSettingTest, AnIntervalTheBreakCanHoldIsTakenWithoutAWarning) {
  // Both ends, 10 and 86400, are included in the range. All five numbers are exact as floats, so
  // they can be compared with plain equality.
  for (float seconds : {0.f, 10.f, 10.5f, 3600.f, 86400.f}) {
    SCOPED_TRACE(seconds);
    Engine::Reset();
    log.Clear();
    Document("{\"ingameadTime\":" + Fmt::Float(seconds) + "}");
    auto* rc = Build();
    Seconds(2.5);
    EXPECT_EQ(rc->ingameadTime, seconds);
    // For 0 this is the deciding check, since a refused interval also ends up as 0 and differs
    // only by its warning.
    for (const auto& l : log.lines()) EXPECT_NE(l.level, LogLevel::Warning) << l.text;
  }
}

TEST_F(RemoteConfigurationSettingTest, AValueOfTheWrongTypeOrOutOfRangeIsItsFallbackWithAWarning) {
  // Two checks are covered. A wrong type, or a number no float can hold such as 1e300, is refused
  // with a "[remote-config]" warning; a value of the right type that breaks the field's own rule
  // gets a "Remote value" warning. So 3.4e38, just inside the float range, passes the first and
  // fails the second. The javascript row uses R"x( because its text contains a bracket followed by
  // a quote, which would end a plain raw string early.
  struct Case {
    const char* document;
    const char* warning;
  } cases[] = {
      {R"({"adaptiveBanner":"true"})", "[remote-config] \"adaptiveBanner\" is a string, not true or false; using False"},
      {R"({"mediumad":1})", "\"mediumad\" is a number, not true or false; using True"},
      {R"({"ingameadTime":"90"})", "\"ingameadTime\" is a string, not a number within the float range; using 0"},
      {R"({"ingameadTime":1e300})", "\"ingameadTime\" is a number, not a number within the float range; using 0"},
      {R"({"ingameadTime":-5})", "Remote value 'ingameadTime' is out of range (-5); using 0."},
      // Too short to leave play between breaks, or too long to count.
      {R"({"ingameadTime":0.001})", "Remote value 'ingameadTime' is out of range (0.001); using 0."},
      {R"({"ingameadTime":1e-30})", "Remote value 'ingameadTime' is out of range (1e-30); using 0."},
      {R"({"ingameadTime":0.5})", "Remote value 'ingameadTime' is out of range (0.5); using 0."},
      {R"({"ingameadTime":9.99})", "Remote value 'ingameadTime' is out of range (9.99); using 0."},
      {R"({"ingameadTime":86400.5})", "Remote value 'ingameadTime' is out of range (86400.5); using 0."},
      {R"({"ingameadTime":1e10})", "Remote value 'ingameadTime' is out of range (1e+10); using 0."},
      {R"({"ingameadTime":3.4e38})", "Remote value 'ingameadTime' is out of range (3.4e+38); using 0."},
      {R"({"rateUsLink":42})", "\"rateUsLink\" is a number, not a text; using \"\""},
      {R"({"privacyPolicyLink":"file:///etc/passwd"})", "Remote value 'privacyPolicyLink' is not a web link"},
      {R"({"moreGamesLink":"https://x.test/a b"})", "Remote value 'moreGamesLink' is not a web link"},
      {R"x({"rateUsLink":"javascript:alert(1)"})x", "Remote value 'rateUsLink' is not a web link"},
      // Links that read as another: shown with what hides their reading written as escapes.
      {R"({"privacyPolicyLink":"https://x.test/\u0085"})",
       "Remote value 'privacyPolicyLink' is not a web link (\"https://x.test/\\u0085\"); using the empty text."},
      {R"({"moreGamesLink":"https://x.test/\u202egpj.exe"})",
       "Remote value 'moreGamesLink' is not a web link (\"https://x.test/\\u202egpj.exe\"); using the empty text."},
      {R"({"rateUsLink":"https://example.com@evil.example/"})",
       "Remote value 'rateUsLink' is not a web link (\"https://example.com@evil.example/\"); using the empty text."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    Engine::Reset();
    // Without this, warnings from earlier cases would add up and break the count of one below.
    log.Clear();
    Document(c.document);
    auto* rc = Build();
    Seconds(2.5);
    EXPECT_TRUE(log.Contains(c.warning));
    // The same fallbacks are checked for every case, as each document holds one key: the bad one
    // must fall back and the rest must not be disturbed.
    EXPECT_FALSE(rc->adaptiveBanner);
    EXPECT_TRUE(rc->mediumad);
    EXPECT_EQ(rc->ingameadTime, 0.0f);
    EXPECT_EQ(rc->privacyPolicyLink, "");
    EXPECT_EQ(rc->moreGamesLink, "");
    EXPECT_EQ(rc->rateUsLink, "");
    EXPECT_EQ(manager->privacyPolicyLink, "");
    int warnings = 0;
    for (const auto& l : log.lines()) warnings += l.level == LogLevel::Warning;
    // Exactly one warning means that the refused value is reported once and that keys missing from
    // the document are not reported at all.
    EXPECT_EQ(warnings, 1);
  }
}

TEST_F(RemoteConfigurationSettingTest, WithoutAnAdManagerTheValuesAreStillRead) {
  Document(R"({"bannerad":false})");
  auto* rc = Build(/*withManager=*/false);
  Seconds(2.5);
  // The fallback is true, so false proves that the document was read although there is no manager
  // to receive copies.
  EXPECT_FALSE(rc->bannerad);
  EXPECT_TRUE(log.Contains("RemoteConfigurationSetting: no Ads_Manager on AdsManager; ads stay off."));
  EXPECT_TRUE(log.Contains("Fetched value for 'someKey': defaultValue"));
}

}  // namespace
