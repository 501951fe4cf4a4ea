#include "Scripts/Ads/RemoteConfigurationSetting.h"

void RemoteConfigurationSetting::Start() { StartRoutine(StartAsync()); }

Routine RemoteConfigurationSetting::StartAsync() {
  instance_ = this;
  co_await StartRoutine(InitializeOstraServices());
}

Routine RemoteConfigurationSetting::InitializeOstraServices() { co_return; }

void RemoteConfigurationSetting::OnRemoteConfigFetched(const online::ConfigResponse&) {}
