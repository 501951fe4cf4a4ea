#include "Scripts/AnimalSaveData.h"

#include "engine/storage/Json.h"

namespace {

// Reading. Each reader fills `out` from a JSON value and says what is wrong when it cannot.
struct Reader {
  std::string* error;
  bool Fail(const std::string& what) {
    if (error) *error = what;
    return false;
  }
  // A member that is absent keeps its default; one of another form is a fault.
  template <class T>
  bool Member(const Json& obj, const char* key, T& out, const std::string& where) {
    if (!obj.contains(key)) return true;
    if (!JsonTo(obj.at(key), out)) return Fail(where + "." + key + " has the wrong form");
    return true;
  }
  bool Member(const Json& obj, const char* key, Vector3& out, const std::string& where) {
    if (!obj.contains(key)) return true;
    const Json& p = obj.at(key);
    if (!p.is_object()) return Fail(where + "." + key + " is not an object");
    const std::string at = where + "." + key;
    return Member(p, "x", out.x, at) && Member(p, "y", out.y, at) && Member(p, "z", out.z, at);
  }

  bool Animal(const Json& j, AnimalData& a, const std::string& at) {
    if (!j.is_object()) return Fail(at + " is not an object");
    return Member(j, "id", a.id, at) && Member(j, "prefabIndex", a.prefabIndex, at) &&
           Member(j, "position", a.position, at) && Member(j, "isPicked", a.isPicked, at) &&
           Member(j, "voicePath", a.voicePath, at) && Member(j, "uniqueID", a.uniqueID, at);
  }
  bool Coin(const Json& j, CoinPopupData& c, const std::string& at) {
    if (!j.is_object()) return Fail(at + " is not an object");
    return Member(j, "coinId", c.coinId, at) && Member(j, "position", c.position, at) &&
           Member(j, "timer", c.timer, at) && Member(j, "collected", c.collected, at);
  }
};

}  // namespace

bool ReadAnimalDocument(std::string_view text, AnimalSaveData& doc, std::string* error) {
  Reader r{error};
  if (text.empty()) return r.Fail("the text is empty");
  std::string parseError;
  std::optional<Json> root = JsonParse(text, &parseError);
  if (!root) return r.Fail("it is not valid JSON (" + parseError + ")");
  if (!root->is_object()) return r.Fail("it is not a JSON object");
  const Json* animals = JsonGetArray(*root, "animals");
  if (!animals) return r.Fail("it has no \"animals\" list");

  AnimalSaveData out;
  out.animals.reserve(animals->size());
  for (size_t i = 0; i < animals->size(); ++i) {
    AnimalData a;
    if (!r.Animal((*animals)[i], a, "animals[" + std::to_string(i) + "]")) return false;
    out.animals.push_back(std::move(a));
  }
  out.coins.reset();
  if (root->contains("coins")) {
    const Json* coins = JsonGetArray(*root, "coins");
    if (!coins) return r.Fail("its \"coins\" member is not a list");
    out.coins.emplace();
    out.coins->reserve(coins->size());
    for (size_t i = 0; i < coins->size(); ++i) {
      CoinPopupData c;
      if (!r.Coin((*coins)[i], c, "coins[" + std::to_string(i) + "]")) return false;
      out.coins->push_back(c);
    }
  }
  doc = std::move(out);
  return true;
}
