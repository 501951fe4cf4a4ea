#pragma once
// Runs the real program and collects its status and output.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/voicepets-test-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

struct RunResult {
  int status = -1;
  std::string out, err;
};

inline std::string Scenario(const std::string& name) {
  return std::string(VP_SOURCE_DIR) + "/tests/scenarios/" + name;
}

// A PNG file with a picture in it: its signature, and more than a bare header.
inline bool IsPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  std::error_code ec;
  return in && std::string(sig + 1, 3) == "PNG" && std::filesystem::file_size(path, ec) > 1000;
}

// Starts the program with its output going to the files named; with `workDir`, in that folder
// (screenshots named in a scenario land there). Its cache folder is the tests' own (never the
// user's), unless `env` sets XDG_CACHE_HOME or other variables ("NAME=value"; "NAME" alone
// removes it). The process id, for waitpid.
inline pid_t StartProgram(const std::vector<std::string>& args, const std::string& outFile, const std::string& errFile,
                          const std::string& workDir = "", const std::vector<std::string>& env = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(outFile.c_str(), "w", stdout) || !std::freopen(errFile.c_str(), "w", stderr)) _exit(127);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
    setenv("XDG_CACHE_HOME", VP_TEST_CACHE_DIR, 1);
    for (const std::string& e : env) {
      const size_t eq = e.find('=');
      if (eq == std::string::npos) {
        unsetenv(e.c_str());
      } else {
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
    }
    std::vector<std::string> all{VP_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(VP_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

// Runs the program to its end, as StartProgram starts it.
inline RunResult RunProgram(const std::vector<std::string>& args, const std::string& workDir = "",
                            const std::vector<std::string>& env = {}) {
  TempDir io;
  std::string outFile = io.path + "/out", errFile = io.path + "/err";
  const pid_t pid = StartProgram(args, outFile, errFile, workDir, env);
  int st = 0;
  waitpid(pid, &st, 0);
  RunResult r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  auto slurp = [](const std::string& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  r.out = slurp(outFile);
  r.err = slurp(errFile);
  return r;
}

// Runs the scenario `script` of tests/scenarios/ headless and seeded on the data folder `data`,
// with `settings` after the common ones, in `workDir`.
inline RunResult RunScenario(const std::string& script, const std::vector<std::string>& settings,
                             const std::string& data, const std::string& workDir) {
  std::vector<std::string> args{"--headless", "--data-dir", data, "--seed", "1", "--script", Scenario(script)};
  args.insert(args.end(), settings.begin(), settings.end());
  return RunProgram(args, workDir);
}
