#include "Scripts/Splash.h"

#include "Scripts/Ads/Ads_Manager.h"
#include "Scripts/Ads/PlayerConsent.h"
#include "Scripts/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/device/Application.h"
#include "engine/storage/Prefs.h"

namespace {
constexpr float kLoadingSeconds = 4.0f;
}  // namespace

bool Splash::ConsentPending() { return PlayerConsent::PanelPending(); }

void Splash::Awake() { RegisterMethod("LoadNextScene", [this] { LoadNextScene(); }); }

void Splash::Start() {
  mediation = FindObjectOfType<Ads_Manager>();
  if (Prefs::GetInt(PlayerConsent::kPanelKey, 0) != 0)
    Loading();
  else
    Consent_Panel_True();
  Time::timeScale = 1;
}

void Splash::Loading() {
  if (SoundManager::Instance) SoundManager::Instance->ClickNextSound();
  Time::timeScale = 1;
  if (consentPanel) consentPanel->SetActive(false);
  if (loadingPanel) loadingPanel->SetActive(true);
  PlayerConsent::PanelAnswered(consentPanel.get());
  // The answer is kept at once: a crash on the way to the menu must not ask again.
  Prefs::SetInt(PlayerConsent::kPanelKey, 1);
  Prefs::Save();
  if (mediation) mediation->SetUserConsent(true);  // the ad network hears the answer too
  Invoke("LoadNextScene", kLoadingSeconds);
}

void Splash::OnClickPrivacyPolicyBtn() {
  // Without an ad manager, or before the configuration came, there is no link: nothing opens.
  Application::OpenURL(mediation ? mediation->privacyPolicyLink : std::string());
}

void Splash::Consent_Panel_True() {
  if (consentPanel) consentPanel->SetActive(true);
  if (loadingPanel) loadingPanel->SetActive(false);
  PlayerConsent::PanelShown(consentPanel.get());
}

void Splash::LoadNextScene() {
  if (loadingPanel) loadingPanel->SetActive(true);
  LoadingScreen();
}

void Splash::LoadingScreen() { SceneManager::LoadScene("MainMenu"); }
