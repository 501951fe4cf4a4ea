#pragma once
// The persistent "AdsManager" object as the first scene builds it, over the services' stand-ins:
// a temporary data folder, the device online, an empty --services plan and no remote document.
// Plan() scripts the stand-ins and Document() sets the remote document; call them before
// Build(). The first Frames() call starts the ad manager and the remote configuration.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/RemoteConfigurationSetting.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Application.h"
#include "engine/storage/DataFolder.h"
#include "scenes/AdsManagerObject.h"
#include "services/core/Plan.h"
#include "services/online/RemoteConfig.h"
#include "support/Run.h"  // TempDir

struct AdsWorld {
  AdsWorld() {
    DataFolder::SetOverride(data.path);
    Application::SetOnline(true);
    services::Plan::Get().Clear();
  }
  ~AdsWorld() {
    online::RemoteConfigService::Instance().SetSource("");
    services::Plan::Get().Clear();
    Application::SetOnline(true);
    DataFolder::Reset();
  }
  static void Plan(const std::string& json) {
    std::string err;
    if (!services::Plan::Get().LoadText(json, &err)) ADD_FAILURE() << err;
  }
  void Document(const std::string& json) const {
    const std::string path = data.path + "/remote.json";
    std::ofstream(path) << json;
    online::RemoteConfigService::Instance().SetSource(path);
  }
  Ads_Manager& Build() {
    SceneObject* o = BuildAdsManager();
    manager = o->GetComponent<Ads_Manager>();
    remote = o->GetComponent<RemoteConfigurationSetting>();
    return *manager;
  }

  TempDir data;
  Ads_Manager* manager = nullptr;
  RemoteConfigurationSetting* remote = nullptr;
};
