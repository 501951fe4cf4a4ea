#pragma once
// The persistent ad manager's object in a world of its own, with a 4 GiB device and an empty
// services plan, for tests of the second network's formats.
#include <string>

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/GDPRS.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "engine/device/Application.h"
#include "scenes/AdsManagerObject.h"
#include "services/core/Plan.h"
#include "services/core/TestAd.h"
#include "support/World.h"

class AdmobManager : public MemoryStoreTest {
 protected:
  void SetUp() override {
    MemoryStoreTest::SetUp();
    Application::ResetForTests();
    Application::SetSystemMemorySize(4096);
    services::Plan::Get().Clear();
  }
  void TearDown() override {
    if (services::TestAd::IsShowing()) services::TestAd::Close();
    services::Plan::Get().Clear();
    Application::ResetForTests();
    MemoryStoreTest::TearDown();
  }
  void UsePlan(const std::string& text) {
    std::string err;
    ASSERT_TRUE(services::Plan::Get().LoadText(text, &err)) << err;
  }
  // The persistent object with every remote switch of the second network on; the holder does
  // not fetch, so the test sets what the fetch would.
  Ads_Manager* Build() {
    Engine::Get().BeginBuild();
    SceneObject* o = BuildAdsManager();
    remote = o->GetComponent<RemoteConfigurationSetting>();
    remote->SetEnabled(false);
    Engine::Get().EndBuild();
    remote->adInitializattion = remote->isadmobintersital = remote->interstitialad = true;
    ads = o->GetComponent<Ads_Manager>();
    // The consent form's flow answers first (no form outside the EEA); the second network waits for it.
    for (int i = 0; i < 600 && !o->GetComponent<GDPRS>()->answered(); ++i) Frame();
    return ads;
  }
  // Starts the second network as the fetch does, and lets it answer.
  void StartAdmob(double seconds = 1.1) {
    ads->LoadAllAds();
    Seconds(seconds);
  }
  LogCapture log;
  RemoteConfigurationSetting* remote = nullptr;
  Ads_Manager* ads = nullptr;
};
