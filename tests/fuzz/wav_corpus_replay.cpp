// Feeds the seed corpus and mutations of it through the fuzz target, for builds without
// libFuzzer. Files named ok_* must decode and bad_* must be refused.
//   wav_corpus_replay CORPUS_DIR
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/Wav.h"

// Main decodes each corpus file once to check the verdict its name promises, then hands the same
// bytes and their mutations to the fuzz target, which aborts the process when a check fails. One
// generator runs through all the files, so each file's mutations depend on those before it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
long inputs = 0;

void Feed(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ++inputs;
}

void Put32(std::string& s, size_t at, uint32_t v) {
  // Little-endian, and cut off at the end of the string, so a write near the end never grows it:
  // 0x80000000 is stored as 00 00 00 80.
  for (int i = 0; i < 4 && at + i < s.size(); ++i) s[at + i] = char((v >> (8 * i)) & 0xff);
}

// Every truncation, then byte flips, size fields set to edge values, and cut or doubled spans.
void Mutate(const std::string& seed, std::mt19937& rng) {
  for (size_t n = 0; n < seed.size(); ++n) Feed(seed.substr(0, n));
  // An empty seed has no position to pick; seed.size() - 1 below would wrap around.
  if (seed.empty()) return;
  const uint32_t edges[] = {0, 1, 2, 3, 15, 16, 17, 0x7fffffff, 0x80000000, 0xfffffff0, 0xffffffff,
                            uint32_t(seed.size()), uint32_t(seed.size() - 7), uint32_t(seed.size() + 1)};
  auto at = [&] { return std::uniform_int_distribution<size_t>(0, seed.size() - 1)(rng); };
  for (int round = 0; round < 150; ++round) {
    std::string s = seed;
    switch (round % 3) {
      case 0:
        for (int k = 1 + int(rng() % 4); k > 0; --k) s[at()] ^= char(1u << (rng() % 8));
        break;
      case 1:
        // Even offsets only, since RIFF chunks start on even bytes.
        Put32(s, at() & ~size_t(1), edges[rng() % std::size(edges)]);
        break;
      default: {
        // The span may run past the end; erase and substr both stop there.
        const size_t from = at(), len = 1 + rng() % 8;
        if (rng() % 2) {
          s.erase(from, len);
        } else {
          s.insert(from, s.substr(from, len));
        }
      }
    }
    Feed(s);
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wav_corpus_replay CORPUS_DIR\n");
    return 2;
  }
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(argv[1], ec)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  if (ec || files.empty()) {
    std::fprintf(stderr, "wav_corpus_replay: no corpus files in %s\n", argv[1]);
    return 2;
  }
  // Directory order is unspecified; sorting keeps the fixed generator seed giving the same
  // mutations to the same files.
  std::sort(files.begin(), files.end());

  std::mt19937 rng(20240601);
  int wrong = 0;
  for (const auto& path : files) {
    std::ifstream f(path, std::ios::binary);
    const std::string seed{std::istreambuf_iterator<char>(f), {}};
    const std::string name = path.filename().string();
    std::string error;
    const bool decoded = WavDecode(seed, name, &error) != nullptr;
    // A name with neither prefix carries no expectation, but is still replayed.
    const bool wantOk = name.rfind("ok_", 0) == 0, wantBad = name.rfind("bad_", 0) == 0;
    if ((wantOk && !decoded) || (wantBad && decoded)) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), decoded ? "decoded" : error.c_str());
      ++wrong;
    }
    Feed(seed);
    Mutate(seed, rng);
  }
  std::printf("replayed %ld inputs from %zu corpus files\n", inputs, files.size());
  return wrong == 0 ? 0 : 1;
}
