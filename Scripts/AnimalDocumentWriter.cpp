#include "Scripts/AnimalDocumentWriter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/storage/JsonWriter.h"
#include "engine/storage/Prefs.h"

namespace {

// Beyond this many changed records one pass over the whole document is as cheap.
constexpr size_t kMostRewrites = 32;

void WritePosition(JsonWriter& w, Vector3 p) {
  w.Key("position");
  w.BeginObject();
  w.Key("x");
  w.Float(p.x);
  w.Key("y");
  w.Float(p.y);
  w.Key("z");
  w.Float(p.z);
  w.EndObject();
}

void WriteRecord(JsonWriter& w, const AnimalData& a) {
  w.BeginObject();
  w.Key("id");
  w.Int(a.id);
  w.Key("prefabIndex");
  w.Int(a.prefabIndex);
  WritePosition(w, a.position);
  w.Key("isPicked");
  w.Bool(a.isPicked);
  w.Key("voicePath");
  w.String(a.voicePath);
  w.Key("uniqueID");
  w.String(a.uniqueID);
  w.EndObject();
}

void WriteRecord(JsonWriter& w, const CoinPopupData& c) {
  w.BeginObject();
  w.Key("coinId");
  w.Int(c.coinId);
  WritePosition(w, c.position);
  w.Key("timer");
  w.Float(c.timer);
  w.Key("collected");
  w.Bool(c.collected);
  w.EndObject();
}

// The same text for sure: every field the same bits (0 and -0, say, are written apart).
bool Same(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool Same(const AnimalData& a, const AnimalData& b) {
  return a.id == b.id && a.prefabIndex == b.prefabIndex && Same(a.position, b.position) && a.isPicked == b.isPicked &&
         a.voicePath == b.voicePath && a.uniqueID == b.uniqueID;
}
bool Same(const CoinPopupData& a, const CoinPopupData& b) {
  return a.coinId == b.coinId && Same(a.position, b.position) && Same(a.timer, b.timer) && a.collected == b.collected;
}

// How many coins from the start of now[nowFrom..] match was[wasFrom..], at most n: runs of
// coins whose bytes match are passed over at memory speed (a copied record keeps its bytes,
// padding too), the rest field by field.
size_t SameCoins(const std::vector<CoinPopupData>& now, size_t nowFrom, const std::vector<CoinPopupData>& was,
                 size_t wasFrom, size_t n) {
  constexpr size_t kRun = 64;
  for (size_t i = 0; i < n; i += kRun) {
    const size_t m = std::min(kRun, n - i);
    if (std::memcmp(&now[nowFrom + i], &was[wasFrom + i], m * sizeof(CoinPopupData)) == 0) continue;
    for (size_t k = i; k < i + m; ++k)
      if (!Same(now[nowFrom + k], was[wasFrom + k])) return k;
  }
  return n;
}

// The indices below n of the coins that differ.
void ChangedCoins(const std::vector<CoinPopupData>& now, const std::vector<CoinPopupData>& was, size_t n,
                  std::vector<size_t>& out) {
  for (size_t i = 0; i < n; ++i) {
    i += SameCoins(now, i, was, i, n - i);
    if (i < n) out.push_back(i);
  }
}

template <class Record>
std::string RecordText(const Record& r) {
  JsonWriter w;
  WriteRecord(w, r);
  return w.Take();
}

}  // namespace

std::string WriteAnimalDocument(const AnimalSaveData& doc) {
  AnimalDocumentWriter w;
  AnimalDocumentWriter::StringTarget t;
  w.Write(doc, t);
  return std::move(t.text);
}

bool AnimalDocumentWriter::StringTarget::Replace(size_t at, size_t count, std::string_view t) {
  if (at > text.size() || count > text.size() - at) return false;
  text.replace(at, count, t);
  return true;
}

std::optional<size_t> AnimalDocumentWriter::PrefsTarget::Size() const { return Prefs::StringSize(key_); }
void AnimalDocumentWriter::PrefsTarget::Assign(std::string text) { Prefs::SetString(key_, text); }
bool AnimalDocumentWriter::PrefsTarget::Replace(size_t at, size_t count, std::string_view text) {
  return Prefs::EditString(key_, at, count, text);
}

void AnimalDocumentWriter::Spans::Clear() {
  rel_.clear();
  base_.clear();
}

void AnimalDocumentWriter::Spans::Reserve(size_t n) {
  rel_.reserve(n);
  base_.reserve(n / kBlock + 1);
}

void AnimalDocumentWriter::Spans::Add(Span s) {
  if (rel_.size() % kBlock == 0) base_.push_back(s.at);
  rel_.push_back({s.at - base_.back(), s.size});
}

void AnimalDocumentWriter::Spans::MoveFrom(size_t i, long delta) {
  if (delta == 0 || i >= rel_.size()) return;
  size_t block = i / kBlock;
  if (i % kBlock != 0) {  // the rest of its block one by one: those before it stay
    for (size_t k = i; k < std::min(rel_.size(), (block + 1) * kBlock); ++k) rel_[k].at = size_t(long(rel_[k].at) + delta);
    ++block;
  }
  for (; block < base_.size(); ++block) base_[block] = size_t(long(base_[block]) + delta);
}

void AnimalDocumentWriter::Spans::Erase(size_t i, size_t n, long delta) {
  // Those after the gap fall into other blocks: they are noted again from where they stand.
  std::vector<Span> after;
  after.reserve(rel_.size() - i - n);
  for (size_t k = i + n; k < rel_.size(); ++k) {
    Span s = (*this)[k];
    s.at = size_t(long(s.at) + delta);
    after.push_back(s);
  }
  rel_.resize(i);
  base_.resize((i + kBlock - 1) / kBlock);
  for (const Span& s : after) Add(s);
}

void AnimalDocumentWriter::Clear() {
  written_ = false;
  adopted_.reset();
  last_ = AnimalSaveData{};
  animals_.Clear();
  coins_.Clear();
  size_ = 0;
}

// Written straight to text, each record's place noted: a big world holds thousands of coins,
// so no tree is built on the way.
std::string AnimalDocumentWriter::WriteAll(const AnimalSaveData& doc) {
  JsonWriter w;
  w.Reserve(64 + doc.animals.size() * 160 + (doc.coins ? doc.coins->size() * 96 : 0));
  auto list = [&w](const auto& records, Spans& spans, size_t& close) {
    spans.Clear();
    spans.Reserve(records.size());
    w.BeginArray();
    for (const auto& r : records) {
      const size_t before = w.text().size() + (spans.Size() == 0 ? 0 : 1);
      WriteRecord(w, r);
      spans.Add({before, w.text().size() - before});
    }
    close = w.text().size();
    w.EndArray();
  };
  w.BeginObject();
  w.Key("animals");
  list(doc.animals, animals_, animalsClose_);
  coins_.Clear();
  if (doc.coins) {
    w.Key("coins");
    list(*doc.coins, coins_, coinsClose_);
  }
  w.EndObject();
  last_ = doc;
  written_ = true;
  size_ = w.text().size();
  return w.Take();
}

void AnimalDocumentWriter::Adopt(const AnimalSaveData& doc, std::string text) {
  Clear();
  last_ = doc;
  adopted_ = std::move(text);
}

void AnimalDocumentWriter::Shift(Spans& list, size_t first, long delta) {
  if (delta == 0) return;
  auto move = [delta](size_t& at) { at = size_t(long(at) + delta); };
  // The animals stand before the coins, each list before its ']'.
  list.MoveFrom(first, delta);
  if (&list == &animals_) {
    coins_.MoveFrom(0, delta);
    move(animalsClose_);
  }
  if (last_.coins) move(coinsClose_);
  size_ = size_t(long(size_) + delta);
}

template <class Record>
bool AnimalDocumentWriter::Rewrite(Target& target, Spans& spans, size_t i, const Record& r) {
  const std::string t = RecordText(r);
  const Span s = spans[i];
  if (!target.Replace(s.at, s.size, t)) return false;
  spans.Resize(i, t.size());
  Shift(spans, i + 1, long(t.size()) - long(s.size));
  return true;
}

bool AnimalDocumentWriter::RemoveCoins(Target& target, size_t first, size_t n) {
  const Span a = coins_[first], b = coins_[first + n - 1];
  // With the comma before the run, or else the one after it; the last records of a list have
  // neither.
  size_t from = a.at, to = b.at + b.size;
  if (first > 0)
    from = coins_[first - 1].at + coins_[first - 1].size;
  else if (first + n < coins_.Size())
    to = coins_[first + n].at;
  if (!target.Replace(from, to - from, "")) return false;
  const long delta = -long(to - from);
  coins_.Erase(first, n, delta);
  Shift(coins_, coins_.Size(), delta);  // the list's ']' and the end of the text
  last_.coins->erase(last_.coins->begin() + long(first), last_.coins->begin() + long(first + n));
  return true;
}

template <class Record>
bool AnimalDocumentWriter::Append(Target& target, Spans& spans, size_t& close, const Record& r) {
  const bool first = spans.Size() == 0;
  const std::string t = (first ? "" : ",") + RecordText(r);
  const size_t at = close;
  if (!target.Replace(at, 0, t)) return false;
  Shift(spans, spans.Size(), long(t.size()));  // the list's own ']' moves along
  spans.Add({at + (first ? 0 : 1), t.size() - (first ? 0 : 1)});
  return true;
}

void AnimalDocumentWriter::Write(const AnimalSaveData& doc, Target& target) {
  if (adopted_) {  // the text taken at the restore is edited only if it is the writer's own
    const std::string adopted = *std::exchange(adopted_, std::nullopt);
    if (WriteAll(last_) != adopted) Clear();
  }
  auto whole = [&] { target.Assign(WriteAll(doc)); };
  if (!written_ || target.Size() != size_ || doc.animals.size() < last_.animals.size() ||
      doc.coins.has_value() != last_.coins.has_value())
    return whole();
  // Coins gone (collected): one run of records taken out, the others as they were.
  if (doc.coins && doc.coins->size() < last_.coins->size()) {
    const size_t now = doc.coins->size(), gone = last_.coins->size() - now;
    const size_t at = SameCoins(*doc.coins, 0, *last_.coins, 0, now);
    if (SameCoins(*doc.coins, at, *last_.coins, at + gone, now - at) != now - at) return whole();
    if (!RemoveCoins(target, at, gone)) return whole();
  }
  const size_t oldAnimals = last_.animals.size(), oldCoins = last_.coins ? last_.coins->size() : 0;
  // The records that changed, counted first: past a few, one whole pass is cheaper.
  std::vector<size_t> animals, coins;
  for (size_t i = 0; i < oldAnimals; ++i)
    if (!Same(doc.animals[i], last_.animals[i])) animals.push_back(i);
  if (oldCoins > 0) ChangedCoins(*doc.coins, *last_.coins, oldCoins, coins);
  if (animals.size() + coins.size() + (doc.animals.size() - oldAnimals) > kMostRewrites) return whole();
  for (size_t i : animals) {
    if (!Rewrite(target, animals_, i, doc.animals[i])) return whole();
    last_.animals[i] = doc.animals[i];
  }
  for (size_t i : coins) {
    if (!Rewrite(target, coins_, i, (*doc.coins)[i])) return whole();
    (*last_.coins)[i] = (*doc.coins)[i];
  }
  for (size_t i = oldAnimals; i < doc.animals.size(); ++i) {
    if (!Append(target, animals_, animalsClose_, doc.animals[i])) return whole();
    last_.animals.push_back(doc.animals[i]);
  }
  if (doc.coins)
    for (size_t i = oldCoins; i < doc.coins->size(); ++i) {
      if (!Append(target, coins_, coinsClose_, (*doc.coins)[i])) return whole();
      last_.coins->push_back((*doc.coins)[i]);
    }
}
