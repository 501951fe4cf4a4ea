// The document's writer keeps its last text and rewrites only what changed: whatever the edits,
// its text is the one a whole write of the same document gives.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "Scripts/AnimalDocumentWriter.h"
#include "Scripts/AnimalSaveData.h"
#include "engine/storage/Prefs.h"
#include "support/AnimalDocs.h"
#include "support/Run.h"

namespace {

// Twelve coins whose first argument climbs from -40000 to 47109, turning positive between the
// sixth (-405) and the seventh (7514), so both signs and several digit counts stand in one list.
// Coins 0, 4 and 8 get the flag. The steps below rely on these counts when they index.
AnimalSaveData Start() {
  AnimalSaveData d;
  for (int i = 0; i < 5; ++i) d.animals.push_back(Rec(i, i % 3, {float(i) * 1.5f, -0.25f, 0}, i == 2));
  for (int i = 0; i < 12; ++i) d.coins->push_back(Coin(i * 7919 - 40000, {0.1f * float(i), 2.0f, 0}, i % 4 == 0));
  return d;
}

// The steps run in order on one document, so each edit starts from what the earlier ones left and
// an index is valid only at its place in the list. Moving or removing a step can put a later one
// outside its list.
TEST(AnimalDocumentWriter, EveryEditGivesTheWholeWritersText) {
  using Edit = std::function<void(AnimalSaveData&)>;
  struct Step {
    const char* what;
    Edit edit;
  } steps[] = {
      {"nothing", [](AnimalSaveData&) {}},
      {"a coin drops", [](AnimalSaveData& d) { d.coins->push_back(Coin(5, {1.125f, -3, 0})); }},
      {"the first coin is collected", [](AnimalSaveData& d) { (*d.coins)[1].collected = true; }},
      {"the last coin is collected", [](AnimalSaveData& d) { d.coins->back().collected = true; }},
      {"a coin's place gets longer digits", [](AnimalSaveData& d) { (*d.coins)[3].position = {0.123456789f, -1e-7f, 3}; }},
      {"an animal is dropped at a new place",
       [](AnimalSaveData& d) {
         // Two fields of one record change between two writes, so the writer meets them together.
         d.animals[2].isPicked = false;
         d.animals[2].position = {-12.3125f, 4.5f, 0};
       }},
      {"the first animal gets a voice with awkward bytes",
       [](AnimalSaveData& d) { d.animals[0].voicePath = "/data/\"quoted\"\\ \xc3\xa9 \xff.wav"; }},
      {"the voice gets shorter", [](AnimalSaveData& d) { d.animals[0].voicePath = "/v.wav"; }},
      {"an animal is bought", [](AnimalSaveData& d) { d.animals.push_back(Rec(5, 1, {0, 0, 0}, true)); }},
      {"an animal and a coin in one save",
       [](AnimalSaveData& d) {
         // Both lists grow before a single write, so one pass has to extend the text in two
         // places.
         d.animals.push_back(Rec(6, 0, {1, 1, 0}));
         // INT_MIN is the longest an int gets in decimal: eleven characters with its sign.
         d.coins->push_back(Coin(INT_MIN, {-1, -1, 0}));
       }},
      {"a zero turns negative", [](AnimalSaveData& d) { (*d.coins)[5].position.z = -0.0f; }},
      {"odd values", [](AnimalSaveData& d) {
         (*d.coins)[0].timer = std::numeric_limits<float>::quiet_NaN();
         // JSON has no literal for infinity or NaN; the test asks only that both writers treat
         // them alike. NaN also differs from itself under ==, yet the second write below must
         // still leave the text as it was.
         d.animals[4].position.x = std::numeric_limits<float>::infinity();
       }},
      {"many changes at once",
       [](AnimalSaveData& d) {
         for (auto& c : *d.coins) c.collected = !c.collected;
       }},
      {"many coins drop at once",
       [](AnimalSaveData& d) {
         // The list goes from 14 coins to 114, indexes 0 to 113. The next steps need that: 64
         // starts the second block, 63 ends the first and 100 lies well inside the second.
         for (int i = 0; i < 100; ++i) d.coins->push_back(Coin(i, {float(i), 0, 0}));
       }},
      // Places are kept per block of 64 records: edits at, inside and past a block's start.
      {"a coin starting a block gets longer", [](AnimalSaveData& d) { (*d.coins)[64].position.x = 0.123456789f; }},
      {"a coin inside a later block is collected", [](AnimalSaveData& d) { (*d.coins)[100].collected = true; }},
      {"a coin just before a block gets shorter", [](AnimalSaveData& d) { (*d.coins)[63].position.x = 1; }},
      // A collected coin's record goes: from anywhere in the list, one or a run at a time.
      {"a coin in the middle is picked up", [](AnimalSaveData& d) { d.coins->erase(d.coins->begin() + 5); }},
      {"the first coin is picked up", [](AnimalSaveData& d) { d.coins->erase(d.coins->begin()); }},
      {"the last coin is picked up", [](AnimalSaveData& d) { d.coins->pop_back(); }},
      {"the coin starting a block is picked up", [](AnimalSaveData& d) { d.coins->erase(d.coins->begin() + 64); }},
      {"a run across a block's start goes",
       [](AnimalSaveData& d) { d.coins->erase(d.coins->begin() + 60, d.coins->begin() + 70); }},
      {"a coin goes and the next one changes",
       [](AnimalSaveData& d) {
         // Once the record is gone, index 3 is the coin that was at 4, so the next line changes
         // the removed coin's neighbour. The lists then differ by more than one missing record.
         d.coins->erase(d.coins->begin() + 3);
         (*d.coins)[3].position.y = 7;
       }},
      {"a coin goes, an animal changes and a coin drops",
       [](AnimalSaveData& d) {
         d.coins->erase(d.coins->begin() + 20);
         d.animals[0].isPicked = true;
         // This brings the count back to 99, what it was before the step, so comparing sizes alone
         // would not show that a coin went.
         d.coins->push_back(Coin(99, {3, 3, 0}));
       }},
      {"an animal's voice moves every coin", [](AnimalSaveData& d) { d.animals[3].voicePath = "/a/much/longer/voice.wav"; }},
      {"the last coin, alone in its block", [](AnimalSaveData& d) { d.coins->back().timer = 2.5f; }},
      {"every coin but one is picked up", [](AnimalSaveData& d) { d.coins->erase(d.coins->begin() + 1, d.coins->end()); }},
      {"the last coin lying is picked up", [](AnimalSaveData& d) { d.coins->clear(); }},
      {"a coin drops on the emptied list", [](AnimalSaveData& d) { d.coins->push_back(Coin(4, {1, 0, 0})); }},
      {"the coin list goes", [](AnimalSaveData& d) { d.coins.reset(); }},
      {"an animal changes with no coin list", [](AnimalSaveData& d) { d.animals[1].prefabIndex = 5; }},
      {"an animal is bought with no coin list", [](AnimalSaveData& d) { d.animals.push_back(Rec(7, 2, {2, 2, 0})); }},
      {"the coin list comes back empty", [](AnimalSaveData& d) { d.coins.emplace(); }},
      {"the first coin of an empty list", [](AnimalSaveData& d) { d.coins->push_back(Coin(1, {0, 0, 0})); }},
      {"a smaller document replaces it", [](AnimalSaveData& d) { d = Start(); }},
      {"an empty document", [](AnimalSaveData& d) { d = AnimalSaveData{}; }},
      {"the first animal of an empty document", [](AnimalSaveData& d) { d.animals.push_back(Rec(0, 0, {0, 0, 0})); }},
  };
  // Into a string, and into the store, where only the edited pieces are written.
  TempDir dir;
  ASSERT_TRUE(Prefs::Open(dir.path + "/prefs.db"));
  AnimalSaveData doc = Start();
  // A writer remembers the text it last wrote, so each target has a writer of its own; sharing one
  // would edit a target by another's text.
  AnimalDocumentWriter writer, storeWriter;
  AnimalDocumentWriter::StringTarget text;
  AnimalDocumentWriter::PrefsTarget stored("ANIMAL_JSON");
  writer.Write(doc, text);
  EXPECT_EQ(text.text, WriteAnimalDocument(doc));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.edit(doc);
    // The expected text is built afresh from the edited document and owes nothing to the writer's
    // kept state.
    const std::string whole = WriteAnimalDocument(doc);
    writer.Write(doc, text);
    EXPECT_EQ(text.text, whole);
    writer.Write(doc, text);
    EXPECT_EQ(text.text, whole) << "a second write of the same document";
    // The first round is this writer's first write, made while the store has no text yet; later
    // rounds build on what it stored.
    storeWriter.Write(doc, stored);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(Prefs::GetString("ANIMAL_JSON"), whole);
    // Reading by the file's path checks what Save put there, which GetString alone would not show.
    EXPECT_EQ(Prefs::ReadFlushed(Prefs::Path(), "ANIMAL_JSON"), std::optional<Prefs::Value>(whole));
  }
  // The target still holds the last text here, so the write after Clear must replace it, not add
  // to it.
  writer.Clear();
  writer.Write(doc, text);
  EXPECT_EQ(text.text, WriteAnimalDocument(doc));
  Prefs::Close();
}

// A pick-up in a big document is one edit where the record stood, not a whole write.
TEST(AnimalDocumentWriter, APickUpTakesOutItsRecordWhereItStands) {
  // Passes each call on to a real string target and counts it, so the test sees both the resulting
  // text and the way it was reached.
  struct Counted final : AnimalDocumentWriter::Target {
    AnimalDocumentWriter::StringTarget text;
    int whole = 0, edits = 0;
    std::optional<size_t> Size() const override { return text.Size(); }
    void Assign(std::string t) override {
      ++whole;
      text.Assign(std::move(t));
    }
    bool Replace(size_t at, size_t count, std::string_view t) override {
      ++edits;
      return text.Replace(at, count, t);
    }
  } target;
  AnimalSaveData doc = Start();
  for (int i = 0; i < 5000; ++i) doc.coins->push_back(Coin(i, {float(i), 1, 0}));
  AnimalDocumentWriter writer;
  writer.Write(doc, target);
  for (long from : {0L, 2500L, -2L}) {  // a negative place counts from the end, as the records are then
    // Two coins of 5012 are gone by the third round, so -2 gives 5010 - 2 = 5008, the last but
    // one.
    const long at = from >= 0 ? from : long(doc.coins->size()) + from;
    SCOPED_TRACE(at);
    doc.coins->erase(doc.coins->begin() + at);
    writer.Write(doc, target);
    EXPECT_EQ(target.text.text, WriteAnimalDocument(doc));
  }
  // The one whole write is the first, made before the loop; each of the three pick-ups then costs
  // exactly one Replace.
  EXPECT_EQ(target.whole, 1);
  EXPECT_EQ(target.edits, 3);
}

TEST(AnimalDocumentWriter, AnAdoptedTextIsEditedOnlyWhenItIsTheDocumentsOwn) {
  AnimalSaveData doc = Start();
  const std::string own = WriteAnimalDocument(doc);
  // The leading space leaves the JSON's meaning alone but shifts every record by one character, so
  // places worked out from the document's own text would miss by one.
  struct Case {
    const char* what;
    std::string stored;
  } cases[] = {{"its own text", own}, {"the same document spaced out", " " + own}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimalDocumentWriter writer;
    AnimalDocumentWriter::StringTarget text;
    text.text = c.stored;
    writer.Adopt(doc, c.stored);
    // The edit goes into a copy, so the document given to Adopt stays as it was.
    AnimalSaveData next = doc;
    next.coins->push_back(Coin(77, {1, 2, 0}));
    writer.Write(next, text);
    // In the spaced case this also requires the leading space to be gone after the write.
    EXPECT_EQ(text.text, WriteAnimalDocument(next));
  }
}

}  // namespace
