#include "Scripts/AnimalDocumentWriter.h"

#include "engine/storage/JsonWriter.h"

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

template <class Record>
std::string RecordText(const Record& r) {
  JsonWriter w;
  WriteRecord(w, r);
  return w.Take();
}

}  // namespace

std::string WriteAnimalDocument(const AnimalSaveData& doc) {
  AnimalDocumentWriter w;
  return w.Write(doc);
}

void AnimalDocumentWriter::Clear() {
  written_ = false;
  text_.clear();
  last_ = AnimalSaveData{};
  animals_.clear();
  coins_.clear();
}

// Written straight to text, each record's place noted: the document grows with every coin
// ever dropped, so no tree is built on the way.
void AnimalDocumentWriter::WriteAll(const AnimalSaveData& doc) {
  JsonWriter w;
  w.Reserve(64 + doc.animals.size() * 160 + (doc.coins ? doc.coins->size() * 96 : 0));
  auto list = [&w](const auto& records, std::vector<Span>& spans, size_t& close) {
    spans.clear();
    spans.reserve(records.size());
    w.BeginArray();
    for (const auto& r : records) {
      const size_t before = w.text().size() + (spans.empty() ? 0 : 1);
      WriteRecord(w, r);
      spans.push_back({before, w.text().size() - before});
    }
    close = w.text().size();
    w.EndArray();
  };
  w.BeginObject();
  w.Key("animals");
  list(doc.animals, animals_, animalsClose_);
  coins_.clear();
  if (doc.coins) {
    w.Key("coins");
    list(*doc.coins, coins_, coinsClose_);
  }
  w.EndObject();
  text_ = w.Take();
  last_ = doc;
  written_ = true;
}

void AnimalDocumentWriter::Shift(size_t from, long delta) {
  if (delta == 0) return;
  auto move = [&](size_t& at) {
    if (at >= from) at = size_t(long(at) + delta);
  };
  // Records stand in text order, so only the tail of each list moves.
  for (std::vector<Span>* list : {&animals_, &coins_})
    for (size_t k = list->size(); k-- > 0 && (*list)[k].at >= from;) move((*list)[k].at);
  move(animalsClose_);
  if (last_.coins) move(coinsClose_);
}

template <class Record>
void AnimalDocumentWriter::Rewrite(std::vector<Span>& spans, size_t i, const Record& r) {
  const std::string t = RecordText(r);
  Span& s = spans[i];
  const size_t end = s.at + s.size;
  text_.replace(s.at, s.size, t);
  const long delta = long(t.size()) - long(s.size);
  s.size = t.size();
  Shift(end, delta);
}

template <class Record>
void AnimalDocumentWriter::Append(std::vector<Span>& spans, size_t& close, const Record& r) {
  const std::string t = (spans.empty() ? "" : ",") + RecordText(r);
  const size_t at = close;
  text_.insert(at, t);
  Shift(at, long(t.size()));  // the list's own ']' moves along
  spans.push_back({at + (spans.size() ? 1 : 0), t.size() - (spans.size() ? 1 : 0)});
}

const std::string& AnimalDocumentWriter::Write(const AnimalSaveData& doc) {
  const size_t oldAnimals = last_.animals.size(), oldCoins = last_.coins ? last_.coins->size() : 0;
  if (!written_ || doc.animals.size() < oldAnimals || doc.coins.has_value() != last_.coins.has_value() ||
      (doc.coins && doc.coins->size() < oldCoins)) {
    WriteAll(doc);
    return text_;
  }
  // The records that changed, counted first: past a few, one whole pass is cheaper.
  std::vector<size_t> animals, coins;
  for (size_t i = 0; i < oldAnimals; ++i)
    if (!(doc.animals[i] == last_.animals[i])) animals.push_back(i);
  for (size_t i = 0; i < oldCoins; ++i)
    if (!((*doc.coins)[i] == (*last_.coins)[i])) coins.push_back(i);
  if (animals.size() + coins.size() + (doc.animals.size() - oldAnimals) > kMostRewrites) {
    WriteAll(doc);
    return text_;
  }
  for (size_t i : animals) {
    Rewrite(animals_, i, doc.animals[i]);
    last_.animals[i] = doc.animals[i];
  }
  for (size_t i : coins) {
    Rewrite(coins_, i, (*doc.coins)[i]);
    (*last_.coins)[i] = (*doc.coins)[i];
  }
  for (size_t i = oldAnimals; i < doc.animals.size(); ++i) {
    Append(animals_, animalsClose_, doc.animals[i]);
    last_.animals.push_back(doc.animals[i]);
  }
  if (doc.coins)
    for (size_t i = oldCoins; i < doc.coins->size(); ++i) {
      Append(coins_, coinsClose_, (*doc.coins)[i]);
      last_.coins->push_back((*doc.coins)[i]);
    }
  return text_;
}
