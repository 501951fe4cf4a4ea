/*
 * Declares a host that plays scenario commands straight into the engine, with each frame lasting
 * the same step of game time. Its methods are virtual, so a derived host can replace how frames
 * run and pictures are taken while keeping the input and the checks.
 */
#pragma once
#include "app/Options.h"
#include "app/Scenario.h"

// The scenario host of a headless run: the fixed clock, scripted input and checks.
class HeadlessHost : public ScenarioHost {
 public:
  HeadlessHost(const Options& o, double step) : options_(o), step_(step) {}
  void Frame() override;
  double FrameSeconds() const override { return step_; }
  std::string Click(const std::string& object) override;
  std::string Joystick(float x, float y) override;
  std::string Focus(bool focused) override;
  std::string Online(bool online) override;
  std::string Screenshot(const std::string& file) override;
  std::string ExpectActive(const std::string& object, bool active) override;
  std::string ExpectText(const std::string& object, const std::string& text) override;
  std::string ExpectPref(const std::string& key, const std::string& value) override;
  std::string ExpectNear(const std::string& object, float x, float y, float d) override;
  std::string ExpectUi(const std::string& object, const std::string& what, float value, float tolerance) override;
  bool QuitRequested() const override;
  std::string Service(const std::string& target, const std::string& action,
                      const std::vector<std::string>& args) override;
  std::string ExpectState(const std::string& what, const std::string& value) override;
  std::string Restart(size_t nextCommand, int expectationsSoFar) override;

 private:
  // Held by reference: the options must outlive the host, as Restart still reads their argv.
  const Options& options_;
  // Seconds per frame; FrameSeconds reports it even if a derived host overrides Frame.
  double step_;
  // Set at the first yes of QuitRequested, so that the store is saved once.
  mutable bool quitFlushed_ = false;
};
