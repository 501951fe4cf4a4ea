#include "Scripts/AnimalSaveData.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <system_error>

#include "engine/storage/Json.h"

namespace {

// The text as the writer makes it (compact, members in their order, strings of plain printable
// characters, integers in integer form and floats with a point or an exponent), read straight
// into the records without a tree: a restore of thousands of records took most of its time
// building one. It takes nothing the general reader below would read otherwise; any other text
// or value (spaces, another order, escapes, a member of another form...) is left to that reader.
class WriterFormReader {
 public:
  explicit WriterFormReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool Read(AnimalSaveData& out) {
    out.animals.clear();
    out.coins.reset();
    if (!Lit("{\"animals\":[") || !List(out.animals)) return false;
    if (Lit("}")) return p_ == end_;
    out.coins.emplace();
    return Lit(",\"coins\":[") && List(*out.coins) && Lit("}") && p_ == end_;
  }

 private:
  bool Lit(std::string_view s) {
    if (size_t(end_ - p_) < s.size() || std::memcmp(p_, s.data(), s.size()) != 0) return false;
    p_ += s.size();
    return true;
  }
  // JSON's digits: one 0, or a first digit that is not 0 and more.
  bool Digits(bool leadingZeroAllowed) {
    const char* start = p_;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ > start && (leadingZeroAllowed || *start != '0' || p_ - start == 1);
  }
  bool Int(int& v) {
    const char* start = p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (!Digits(false)) return false;
    if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
    long long n = 0;
    const auto r = std::from_chars(start, p_, n);
    if (r.ec != std::errc() || r.ptr != p_ || n < INT32_MIN || n > INT32_MAX) return false;
    v = int(n);
    return true;
  }
  bool Float(float& v) {
    const char* start = p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (!Digits(false)) return false;
    bool fraction = false;
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      if (!Digits(true)) return false;
      fraction = true;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!Digits(true)) return false;
      fraction = true;
    }
    // An integer in a float's place is read as an integer first (-0 is 0 there): left to the tree.
    if (!fraction) return false;
    double d = 0;
    const auto r = std::from_chars(start, p_, d);
    return r.ec == std::errc() && r.ptr == p_ && JsonTo(Json(d), v);
  }
  bool Bool(bool& v) {
    if (Lit("true")) {
      v = true;
      return true;
    }
    if (!Lit("false")) return false;
    v = false;
    return true;
  }
  bool String(std::string& v) {
    if (!Lit("\"")) return false;
    const char* start = p_;
    while (p_ < end_ && *p_ != '"') {
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c < 0x20 || c > 0x7E || c == '\\') return false;
      ++p_;
    }
    if (p_ == end_) return false;
    v.assign(start, p_);
    ++p_;
    return true;
  }
  bool Position(Vector3& v) {
    return Lit("\"position\":{\"x\":") && Float(v.x) && Lit(",\"y\":") && Float(v.y) && Lit(",\"z\":") &&
           Float(v.z) && Lit("}");
  }
  bool Record(AnimalData& a) {
    return Lit("{\"id\":") && Int(a.id) && Lit(",\"prefabIndex\":") && Int(a.prefabIndex) && Lit(",") &&
           Position(a.position) && Lit(",\"isPicked\":") && Bool(a.isPicked) && Lit(",\"voicePath\":") &&
           String(a.voicePath) && Lit(",\"uniqueID\":") && String(a.uniqueID) && Lit("}");
  }
  bool Record(CoinPopupData& c) {
    return Lit("{\"coinId\":") && Int(c.coinId) && Lit(",") && Position(c.position) && Lit(",\"timer\":") &&
           Float(c.timer) && Lit(",\"collected\":") && Bool(c.collected) && Lit("}");
  }
  template <class R>
  bool List(std::vector<R>& out) {
    if (Lit("]")) return true;
    do {
      out.emplace_back();
      if (!Record(out.back())) return false;
    } while (Lit(","));
    return Lit("]");
  }

  const char* p_;
  const char* end_;
};

// The deepest a document can be: the root, its lists, a record and its position. Depth is
// counted for each record on its own: what lies deeper in one record is read as a value of the
// wrong form there, and the other records are read as usual.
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
    Unknown(*it, {"x", "y", "z"}, at);
  }
  // Members of no known name are passed over; one that nests too deep to be read is noted, so
  // the text that holds it is kept.
  void Unknown(const Json& obj, std::initializer_list<std::string_view> known, const std::string& where) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      if (std::find(known.begin(), known.end(), it.key()) != known.end() || !JsonHasTooDeep(it.value())) continue;
      Drop((where.empty() ? "\"" + it.key() + "\"" : where + "." + it.key()) + " nests too deep and is left out");
    }
  }

  void Animal(const Json& j, AnimalData& a, const std::string& at) {
    Member(j, "id", a.id, at);
    Member(j, "prefabIndex", a.prefabIndex, at);
    Member(j, "position", a.position, at);
    Member(j, "isPicked", a.isPicked, at);
    Member(j, "voicePath", a.voicePath, at);
    Member(j, "uniqueID", a.uniqueID, at);
    Unknown(j, {"id", "prefabIndex", "position", "isPicked", "voicePath", "uniqueID"}, at);
  }
  void Coin(const Json& j, CoinPopupData& c, const std::string& at) {
    Member(j, "coinId", c.coinId, at);
    Member(j, "position", c.position, at);
    Member(j, "timer", c.timer, at);
    Member(j, "collected", c.collected, at);
    Unknown(j, {"coinId", "position", "timer", "collected"}, at);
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
  if (AnimalSaveData fast; WriterFormReader(text).Read(fast)) {
    doc = std::move(fast);
    return true;
  }
  std::string parseError;
  std::optional<Json> root = JsonParseCapped(text, &parseError, kDocumentDepth);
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
  r.Unknown(*root, {"animals", "coins"}, "");
  doc = std::move(out);
  return true;
}
