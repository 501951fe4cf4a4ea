#pragma once
// The objects that live for the whole run, built by the first scene (and by --start-scene):
// "AdsManager" with the ad manager and the remote configuration holder.
class SceneObject;

SceneObject* BuildAdsManager();
void BuildPersistentObjects();
