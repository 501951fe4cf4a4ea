#pragma once
// The game's sounds, synthesised in code (or read back from a cache file) when first asked for
// and shared afterwards.
// Names: "MusicSplash", "MusicMenu", "MusicGameplay" (seamless loops), "ClickNext", "ClickBack",
// "ShuffleTick", "ShuffleResult", "Coin", "BuyAnimal", "UnlockAnimal", "Footstep",
// "RecordStart", "RecordEnd".
#include <future>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/storage/BuildCache.h"

namespace Sounds {
// The clip so named; nullptr (and a warning) for a name that is not one of the above.
ClipRef Get(const std::string& name);
// Every name above.
const std::vector<std::string>& Names();
// The file the game's sounds are kept in (see SoundBank); it counts when set before the first
// Get. The game sets it in its cache folder; without it, every start makes the sounds.
void KeepIn(const std::string& file);
}  // namespace Sounds

// A set of the sounds above: the first sound asked for brings them all, each shared afterwards.
// With a cache file that holds every one of them as made by this very build of the game, each
// clip reads its samples from it when they are first needed (a sound never played is never
// read). When the file is missing, damaged or from another build they are made (each on a thread
// of its own; a sound asked for waits for its own only) and, once all are, the file is written
// anew. Sounds::Get asks the game's own set.
class SoundBank {
 public:
  explicit SoundBank(std::string cacheFile = "");
  ~SoundBank();
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;
  ClipRef Get(const std::string& name);

 private:
  using Samples = std::optional<std::vector<float>>;
  bool ReadCache();
  void WriteCache() const;

  std::string cacheFile_;
  // The cache file being read; its clips hold it weakly, as a clip may outlive its bank.
  std::shared_ptr<BuildCache::File> cache_;
  std::unordered_map<std::string, ClipRef> made_;
  std::unordered_map<std::string, std::future<Samples>> coming_;
  bool started_ = false;
  bool store_ = false;  // made here: written to the cache file once all are
};
