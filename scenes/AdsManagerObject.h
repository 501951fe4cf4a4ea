#pragma once
// The objects that live for the whole run, built by the first scene (and by --start-scene):
// "AdsManager" with the ad manager, the remote configuration holder and the consent form.
class SceneObject;

SceneObject* BuildAdsManager();
void BuildPersistentObjects();
