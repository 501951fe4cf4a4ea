#include "Scripts/AnimalSaveData.h"

#include "engine/storage/Json.h"

namespace {

// The deepest a document can be: the root, its lists, a record and its position.
constexpr int kDocumentDepth = 4;

// Reading, record by record: a member of the wrong form keeps its default and a record that is
// no object is left out; each is noted in `dropped`, so the caller can tell and keep the text.
struct Reader {
  std::vector<std::string>* dropped;
  void Drop(const std::string& what) {
    if (dropped) dropped->push_back(what);
  }
  template <class T>
  void Member(const Json& obj, const char* key, T& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return;  // absent: the default
    T value = out;
    if (JsonTo(*it, value)) out = std::move(value);
    else Drop(where + "." + key + " has the wrong form and takes its default");
  }
  void Member(const Json& obj, const char* key, Vector3& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    const std::string at = where + "." + key;
    if (!it->is_object()) {
      Drop(at + " is not an object and takes its default");
      return;
    }
    Member(*it, "x", out.x, at);
    Member(*it, "y", out.y, at);
    Member(*it, "z", out.z, at);
  }

  void Animal(const Json& j, AnimalData& a, const std::string& at) {
    Member(j, "id", a.id, at);
    Member(j, "prefabIndex", a.prefabIndex, at);
    Member(j, "position", a.position, at);
    Member(j, "isPicked", a.isPicked, at);
    Member(j, "voicePath", a.voicePath, at);
    Member(j, "uniqueID", a.uniqueID, at);
  }
  void Coin(const Json& j, CoinPopupData& c, const std::string& at) {
    Member(j, "coinId", c.coinId, at);
    Member(j, "position", c.position, at);
    Member(j, "timer", c.timer, at);
    Member(j, "collected", c.collected, at);
  }
};

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

}  // namespace

bool ReadAnimalDocument(std::string_view text, AnimalSaveData& doc, std::string* error,
                        std::vector<std::string>* dropped) {
  if (text.empty()) return Fail(error, "the text is empty");
  std::string parseError;
  std::optional<Json> root = JsonParse(text, &parseError, kDocumentDepth);
  if (!root) return Fail(error, "it is not a readable JSON document (" + parseError + ")");
  if (!root->is_object()) return Fail(error, "it is not a JSON object");
  const Json* animals = JsonGetArray(*root, "animals");
  if (!animals) return Fail(error, "it has no \"animals\" list");

  Reader r{dropped};
  AnimalSaveData out;
  out.animals.reserve(animals->size());
  for (size_t i = 0; i < animals->size(); ++i) {
    const std::string at = "animals[" + std::to_string(i) + "]";
    const Json& j = (*animals)[i];
    if (!j.is_object()) {
      r.Drop(at + " is not an object and is left out");
      continue;
    }
    AnimalData a;
    r.Animal(j, a, at);
    // A record's id is its place in the list; a record left out before it moves it up.
    if (a.id != int(out.animals.size()) && out.animals.size() != i) a.id = int(out.animals.size());
    out.animals.push_back(std::move(a));
  }
  out.coins.reset();
  if (auto it = root->find("coins"); it != root->end()) {
    out.coins.emplace();
    if (!it->is_array()) {
      r.Drop("\"coins\" is not a list and is read as an empty one");
    } else {
      out.coins->reserve(it->size());
      for (size_t i = 0; i < it->size(); ++i) {
        const std::string at = "coins[" + std::to_string(i) + "]";
        if (!(*it)[i].is_object()) {
          r.Drop(at + " is not an object and is left out");
          continue;
        }
        CoinPopupData c;
        r.Coin((*it)[i], c, at);
        out.coins->push_back(c);
      }
    }
  }
  doc = std::move(out);
  return true;
}
