#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
  bool headless = false;
  bool help = false;
  std::string dataDir;
  std::string cacheDir;
  std::optional<uint64_t> seed;
  std::string script;
  double seconds = -1;  // < 0: until the game quits (or the scenario ends)
  std::string screenshot;
  std::string audioOut;
  std::string micIn;
  bool offline = false;
  bool denyMicrophone = false;
  std::string remoteConfig;
  std::string logFile;
  std::string services;    // the stand-ins' plan
  int memoryMb = 0;        // the device's memory size; 0: the machine's
  std::string startScene;  // headless only: start in this scene
  // Set by a scenario's restart: where the scenario goes on.
  size_t resumeAt = 0;
  int resumeExpectations = 0;
  std::vector<std::string> argv;  // as given, for a restart
};

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);
const char* UsageText();
