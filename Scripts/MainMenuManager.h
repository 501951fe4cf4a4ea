#pragma once
// The main menu. Play leads, behind a 3-second loading overlay, into the gameplay scene, or first
// through up to four pairs of panels, each pair switched on by a remote flag
// (interstitialAdOnClick1 to 4). The panels' buttons walk forward (behind the overlay again) and
// back, and may ask for an interstitial one second later. Also: the exit panel, quitting, and
// the privacy, more-games and rate-us links.
#include <array>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class Ads_Manager;
class RemoteConfigurationSetting;
class SceneObject;

class MainMenuManager : public Behaviour {
 public:
  std::vector<Ref<SceneObject>> allPanels;  // pair k (1..4) is entries 2k-2 and 2k-1; empty entries allowed
  Ref<SceneObject> main_Menu;
  Ref<SceneObject> exitPanel;
  Ref<SceneObject> loading;

  void Awake() override;
  void Start() override;

  void OnClickPlayBtn();
  void OnPlayClickSound();
  void OnNextClick();
  void OnBackClick();
  void ShowMax_Interstitial();
  void ShowAdmob_Interstitial();
  void OnClickEixt();
  void Quit();
  void Privacy();
  void MoreGame();
  void RateUs();
  void InitializePanels();
  void DisableAllPanels();

 private:
  using Pair = std::array<Ref<SceneObject>, 2>;

  void DisablePanel();
  Routine HandlePlayWithLoading();
  Routine HandleNextWithLoading();
  bool AnyPanelFlag() const;
  void Show(int group, int panel);
  void ClickSound();
  void LoadGameplay();

  Ref<Ads_Manager> ads_Manager;
  Ref<RemoteConfigurationSetting> remoteConfigurationSetting;
  std::vector<Pair> activeSequences;
  int currentGroupIndex = 0;
  int currentPanelIndex = 0;
  bool isLoading = false;
  float loadingDelay = 3.0f;
};
