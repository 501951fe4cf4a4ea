#pragma once
// What the ad placement components share: finding the persistent ad manager and the device's
// reachability.
#include "Scripts/Ads/Ads_Manager.h"
#include "engine/core/Engine.h"
#include "engine/device/Application.h"

namespace AdPlacement {
inline Ads_Manager* Find() { return FindObjectOfType<Ads_Manager>(); }
inline bool Online() { return Application::internetReachability() != NetworkReachability::NotReachable; }
}  // namespace AdPlacement
