#pragma once
// The objects that live for the whole run, built by the first scene (and by --start-scene):
// "AdsManager" with the ad manager, the remote configuration holder and the consent form.
#include <string>
#include <vector>

class SceneObject;

SceneObject* BuildAdsManager();
// The ad unit ids that manager asks the network ("mediation" or "admob") for.
std::vector<std::string> AdUnitIds(const std::string& service);
void BuildPersistentObjects();
