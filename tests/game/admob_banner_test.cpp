// The second network's banner: loaded, then shown at its place; no inventory; a request that
// never answers; the memory rule; and a click that takes the player away.
#include "services/admob/BannerView.h"
#include "services/core/BannerStrip.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "support/AdmobWorld.h"

namespace {
// Drives the AdMob banner through load, show, failure and click by stepping time, and checks the
// outcome in the log, the static fields of Ads_Manager and the strip named AdmobBanner.
// StartWithBanner starts the manager, so a test that needs its own plan or memory size sets it
// beforehand. About one second of stepped time then brings the answer to a request, unless the
// plan keeps it silent.
class AdmobBanner : public AdmobManager {
 protected:
  // The manager with the AdMob banner switched on, started; its banner request is out.
  void StartWithBanner(BannerPos pos = BannerPos::Top) {
    // The switch and the position are set on the built manager, and before StartAdmob, which lets
    // the request out.
    Build();
    ads->isAdmobBanner = true;
    ads->SetBannerPos(pos);
    StartAdmob();
  }
  static std::string PositionText() {
    Text* t = UI::FindText("AdmobBannerPosition");
    return t ? t->text : "";
  }
};
}  // namespace

TEST_F(AdmobBanner, ShownAtItsPlaceOnlyOnceItsAdHasLoaded) {
  StartWithBanner(BannerPos::BottomLeft);
  EXPECT_TRUE(log.Contains("VQ >> Admob:smallBanner:LoadRequest"));
  EXPECT_EQ(Ads_Manager::smallBannerStatus, AdLoadingStatus::Loading);
  EXPECT_TRUE(services::BannerStrip::Exists("AdmobBanner"));
  EXPECT_FALSE(services::BannerStrip::IsShown("AdmobBanner")) << "no empty strip while it loads";
  Seconds(1.1);
  EXPECT_TRUE(log.Contains("VQ >> Admob:smallBanner:Loaded."));
  EXPECT_TRUE(Ads_Manager::isSmallBannerLoaded);
  EXPECT_EQ(Ads_Manager::smallBannerStatus, AdLoadingStatus::Loaded);
  EXPECT_TRUE(services::BannerStrip::IsShown("AdmobBanner"));
  EXPECT_EQ(PositionText(), "bottom-left");
  EXPECT_TRUE(log.Contains("VQ >> Admob:smallBanner:Displayed recorded an impression"));
  // The value counts millionths of the currency unit: 1500 is 0.0015 USD.
  EXPECT_TRUE(log.Contains("Banner ad received a paid event. (currency: USD, value: 1500"));

  // A second request while loaded keeps the view; a move with no such position keeps it too.
  log.Clear();
  ads->LoadAdmobSmallBanner();
  EXPECT_TRUE(log.Contains("VQ >> Admob:smallBanner: No Request Generated"));
  ads->ShowAdmobSmallBanner(BannerPos(9));
  EXPECT_EQ(PositionText(), "bottom-left");
  ads->ShowAdmobSmallBanner(BannerPos::Top);
  EXPECT_EQ(PositionText(), "top-center");
  EXPECT_TRUE(services::BannerStrip::IsShown("AdmobBanner"));
  ads->HideAdmobSmallBanner();
  EXPECT_FALSE(services::BannerStrip::IsShown("AdmobBanner"));
}

TEST_F(AdmobBanner, NoInventoryIsLoggedAndShowsNothing) {
  struct Case {
    const char* outcome;
    const char* line;
  } cases[] = {
      {"empty", "VQ >> Admob:smallBanner:NoInventory :: No fill."},
      {"fail \\\"Network error.\\\"", "VQ >> Admob:smallBanner:NoInventory :: Network error."},
  };
  for (const auto& c : cases) {
    // Both cases run in one test, so the world is emptied and the log cleared; otherwise the first
    // case's NoInventory status could pass for the second's.
    Engine::Reset();
    // The outcome lands inside a JSON string, hence the double escaping: the second case writes
    // fail \"Network error.\" into the plan, which parses to fail "Network error.".
    UsePlan(std::string(R"({"admob": {"banner": {"default": ")") + c.outcome + "\"}}}");
    log.Clear();
    StartWithBanner();
    Seconds(1.1);
    EXPECT_TRUE(log.Contains(c.line)) << c.outcome;
    EXPECT_EQ(Ads_Manager::smallBannerStatus, AdLoadingStatus::NoInventory) << c.outcome;
    EXPECT_FALSE(services::BannerStrip::IsShown("AdmobBanner")) << c.outcome;
    ads->ShowAdmobSmallBanner();  // the failed view is there: shown only if an ad comes
    EXPECT_FALSE(services::BannerStrip::IsShown("AdmobBanner")) << c.outcome;
  }
}

TEST_F(AdmobBanner, ARequestThatNeverAnswersTimesOutAndMayBeMadeAgain) {
  // The queue answers the first request only; the second falls to the default and fills.
  UsePlan(R"({"admob": {"banner": {"queue": ["silent"], "default": "fill"}}})");
  StartWithBanner();
  // The limit is 30 s: at 29.8 s the request still waits, and 0.3 s more makes 30.1 s, past it.
  Seconds(29.8);
  EXPECT_EQ(Ads_Manager::smallBannerStatus, AdLoadingStatus::Loading);
  Seconds(0.3);
  EXPECT_TRUE(log.Contains("VQ >> Admob:smallBanner:NoInventory :: no answer in time"));
  EXPECT_EQ(Ads_Manager::smallBannerStatus, AdLoadingStatus::NoInventory);
  // NoInventory allows a new request, where Loaded refuses one; the count of two includes the
  // request that timed out.
  ads->LoadAdmobSmallBanner();
  EXPECT_EQ(log.Count("VQ >> Admob:smallBanner:LoadRequest"), 2);
  Seconds(1.1);
  EXPECT_TRUE(services::BannerStrip::IsShown("AdmobBanner"));
}

TEST_F(AdmobBanner, TheNoAdsMemoryRuleMakesNoRequest) {
  Application::SetSystemMemorySize(1024);
  StartWithBanner();
  // Longer than a fill takes, so a banner requested by mistake would be up by now.
  Seconds(2);
  EXPECT_TRUE(log.Contains("VQ >> System Memory is less than or equal to 1024, Not Showing Ads"));
  EXPECT_TRUE(log.Contains("VQ >> Admob:smallBanner: No Request Generated"));
  EXPECT_FALSE(log.Contains("[admob] load banner"));
  EXPECT_FALSE(services::BannerStrip::IsShown("AdmobBanner"));
}

TEST_F(AdmobBanner, AClickAndTheTripBackShowNoAppOpenAd) {
  StartWithBanner();
  Seconds(1.1);
  Ads_Manager::firstOpen = false;  // app-open ads are armed
  Button* strip = UI::FindButton("AdmobBanner");
  ASSERT_TRUE(strip);
  ASSERT_TRUE(strip->Press());
  Frames(2);
  EXPECT_TRUE(log.Contains("VQ >> Admob:smallBanner : Click."));
  EXPECT_TRUE(log.Contains("VQ >> Admob:smallBanner : Opening."));
  EXPECT_TRUE(Ads_Manager::OppenApp_Not_Shown);
  // Losing and regaining focus plays the trip out of the game and back; the flag set by the click
  // is cleared by the end of it.
  Engine::Get().SendApplicationFocus(false);
  Engine::Get().SendApplicationFocus(true);
  EXPECT_FALSE(Ads_Manager::OppenApp_Not_Shown);
  EXPECT_FALSE(log.Contains("AppOpen Ad:ShowCall"));
}
