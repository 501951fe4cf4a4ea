// The animal document and the roster: the stored text, restoring, spawning, selecting, picking
// up and dropping, and the faults the roster mends.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Scripts/AnimalPrefab.h"
#include "Scripts/AnimalPrefabController.h"
#include "Scripts/AnimalSaveData.h"
#include "Scripts/AnimalVoice.h"
#include "engine/audio/Wav.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Animator.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "support/AnimalDocs.h"
#include "support/GameplayWorld.h"

namespace {


// ---- the stored text ----

TEST(AnimalDocument, IsWrittenCompactInFieldOrder) {
  // Coin() is called with an id, a position and an optional collected flag, and the expected text
  // shows the timer as 0.0. INT_MAX must come out as 2147483647, and whole floats keep one
  // decimal, so x = 1 is written as 1.0.
  AnimalSaveData twoAnimals;
  twoAnimals.animals = {Rec(0, 2, {1, 0.25f, 0}, false, "/data/animal_x.wav"), Rec(1, 0, {-0.1f, 0.8f, 0}, true)};
  twoAnimals.coins = std::vector<CoinPopupData>{Coin(-123456789, {2.5f, -1, 0}, true), Coin(INT_MAX, {0, 0, 0})};
  AnimalSaveData noCoins;
  // A default document already holds an empty coin list, which is written as "coins":[]. Resetting
  // the optional makes the list absent, and then the member is left out of the text altogether.
  noCoins.coins.reset();
  struct Case {
    const char* what;
    AnimalSaveData doc;
    const char* text;
  } cases[] = {
      {"empty", AnimalSaveData{}, R"({"animals":[],"coins":[]})"},
      {"no coin list", noCoins, R"({"animals":[]})"},
      {"two animals, two coins", twoAnimals,
       R"({"animals":[{"id":0,"prefabIndex":2,"position":{"x":1.0,"y":0.25,"z":0.0},"isPicked":false,)"
       R"("voicePath":"/data/animal_x.wav","uniqueID":""},{"id":1,"prefabIndex":0,"position":{"x":-0.1,)"
       R"("y":0.8,"z":0.0},"isPicked":true,"voicePath":"","uniqueID":""}],"coins":[{"coinId":-123456789,)"
       R"("position":{"x":2.5,"y":-1.0,"z":0.0},"timer":0.0,"collected":true},{"coinId":2147483647,)"
       R"("position":{"x":0.0,"y":0.0,"z":0.0},"timer":0.0,"collected":false}]})"},
  };
  // Each case is checked in both directions. The target of the read starts with an empty coin
  // list, so the case without one also proves that reading clears the optional instead of leaving
  // the default in place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WriteAnimalDocument(c.doc), c.text);
    AnimalSaveData back;
    ASSERT_TRUE(ReadAnimalDocument(c.text, back));
    EXPECT_EQ(back, c.doc);
  }
}

// The same document built as a JSON tree and dumped: the stored form, member for member.
std::string TreeText(const AnimalSaveData& doc) {
  // Floats go through JsonFloat so that the tree prints them as the direct writer must. The order
  // of the assignments here and below is the member order expected in the dump.
  auto position = [](Vector3 p) {
    Json j = Json::object();
    j["x"] = JsonFloat(p.x);
    j["y"] = JsonFloat(p.y);
    j["z"] = JsonFloat(p.z);
    return j;
  };
  Json root = Json::object();
  root["animals"] = Json::array();
  for (const AnimalData& a : doc.animals) {
    Json j = Json::object();
    j["id"] = a.id;
    j["prefabIndex"] = a.prefabIndex;
    j["position"] = position(a.position);
    j["isPicked"] = a.isPicked;
    j["voicePath"] = a.voicePath;
    j["uniqueID"] = a.uniqueID;
    root["animals"].push_back(std::move(j));
  }
  // An absent list and an empty one differ in the text: without this test the absent one would be
  // dumped as "coins":[] and the comparison for the documents without coins would fail.
  if (doc.coins) {
    root["coins"] = Json::array();
    for (const CoinPopupData& c : *doc.coins) {
      Json j = Json::object();
      j["coinId"] = c.coinId;
      j["position"] = position(c.position);
      j["timer"] = JsonFloat(c.timer);
      j["collected"] = c.collected;
      root["coins"].push_back(std::move(j));
    }
  }
  return JsonDump(root);
}

// The document is written straight to text; every awkward value must come out as the tree
// writer would put it.
TEST(AnimalDocument, TheTextIsWhatTheTreeWriterMakes) {
  // The list mixes both zeros, a subnormal (1e-40f), the largest finite float, NaN and an
  // infinity. The records below also use -f and fractions of each value, so both signs of each
  // appear.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float floats[] = {0, -0.0f, 0.1f, -2.25f, 1e-7f, 1e-40f, 123456.79f, 1e7f, 3.4028235e38f, nan, -inf};
  // Covers the empty string, characters JSON must escape, control characters, multi-byte text and
  // bytes that are not valid UTF-8. The last string is built with an explicit length of 6, since
  // the plain constructor would stop at the embedded nul.
  const std::string strings[] = {"", "quote \" and back\\slash", "line\nbreak\ttab\x01\x1f", "/slash/",
                                 "K\xc3\xa4tzchen \xf0\x9f\x90\xb1", "bad \xff\xfe bytes", std::string("nul\0in", 6)};
  AnimalSaveData big;
  big.coins.emplace();
  // There are 11 floats and 7 strings. The two lengths share no factor, so within these 40 rounds
  // no float meets the same voice path twice: float 0 comes with string 0 at i = 0, string 4 at i
  // = 11 and string 1 at i = 22.
  for (size_t i = 0; i < 40; ++i) {
    const float f = floats[i % std::size(floats)];
    // Every third id is INT_MIN, the template index runs from -20 to 19, and odd records are
    // picked. The writer has to put out such values as they are; judging them is left to the
    // roster.
    AnimalData a = Rec(i % 3 ? int(i) : INT_MIN, int(i) - 20, {f, -f, f / 7}, i % 2, strings[i % std::size(strings)]);
    a.uniqueID = strings[(i + 3) % std::size(strings)];
    big.animals.push_back(a);
    // Every fourth coin id is INT_MAX and the others are negative multiples. The largest product
    // is 39 * 104729 = 4084431, far from overflowing an int.
    CoinPopupData c = Coin(i % 4 ? -int(i) * 104729 : INT_MAX, {f / 3, f, -f}, i % 3 == 0);
    c.timer = floats[(i + 5) % std::size(floats)];
    big.coins->push_back(c);
  }
  AnimalSaveData noCoins = big;
  noCoins.coins.reset();
  AnimalSaveData onlyCoins;
  onlyCoins.coins = big.coins;
  struct Case {
    const char* what;
    // The member is a reference, so the big documents are not copied. The temporary of the empty
    // case is bound inside a braced aggregate, which keeps it alive as long as the array itself.
    const AnimalSaveData& doc;
  } cases[] = {{"empty", AnimalSaveData{}}, {"awkward values", big}, {"no coin list", noCoins}, {"only coins", onlyCoins}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WriteAnimalDocument(c.doc), TreeText(c.doc));
  }
}

// Shortest forms, values near both ends of the normal range and a negative zero must survive a
// round trip. A third of 1.17549435e-38f is subnormal, so that range is covered too.
TEST(AnimalDocument, FloatsReadBackAsTheSameValues) {
  AnimalSaveData d;
  for (float f : {0.1f, -2.25f, 1e-7f, 123456.79f, -0.0f, 3.4e38f, 1.17549435e-38f})
    d.animals.push_back(Rec(int(d.animals.size()), 0, {f, -f, f / 3}));
  AnimalSaveData back;
  ASSERT_TRUE(ReadAnimalDocument(WriteAnimalDocument(d), back));
  EXPECT_EQ(back, d);
  // In C++ 0.0f == -0.0f holds, so comparing the values cannot show a lost sign. Comparing the two
  // texts can, because the writer puts out the sign.
  EXPECT_EQ(WriteAnimalDocument(back), WriteAnimalDocument(d));
}

// A record may lack members, or all of them, without being dropped: {} becomes a default record.
// The unknown "extra" member at the top does not make the document unreadable either.
TEST(AnimalDocument, MissingMembersTakeTheirDefaults) {
  AnimalSaveData d;
  ASSERT_TRUE(ReadAnimalDocument(R"({"animals":[{"prefabIndex":3},{}],"extra":1})", d));
  ASSERT_EQ(d.animals.size(), 2u);
  EXPECT_EQ(d.animals[0], Rec(0, 3, {0, 0, 0}));
  EXPECT_EQ(d.animals[1], AnimalData{});
  EXPECT_FALSE(d.coins);  // absent, not empty
}

// Nested far deeper than any document: reading it must not recurse off the stack.
std::string DeeplyNested(size_t depth) {
  // The brackets are balanced, so the text is well-formed JSON and its depth alone is unusual.
  // With depth 2 the result is {"animals":[[[]]]}.
  return R"({"animals":[)" + std::string(depth, '[') + std::string(depth, ']') + "]}";
}

// A refusal has to give a reason and leave the caller's document as it was. Cases with an empty
// reason are the opposite check: text that looks deeply nested but has its brackets inside strings
// must still be read.
TEST(AnimalDocument, TextThatIsNoDocumentIsRefusedAndLeavesTheDocumentAlone) {
  struct Case {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "empty"},
      {"{\"animals\":[", "not a readable JSON document"},
      {"[1,2]", "not a JSON object"},
      {"{}", "no \"animals\" list"},
      {R"({"coins":[]})", "no \"animals\" list"},
      {R"({"animals":{}})", "no \"animals\" list"},
      {R"({"animals":[{"voicePath":"[[[[[[[[{{{{{{"}]})", ""},  // brackets in a string do not count
      {R"({"animals":[{"voicePath":"\"[[[[[[[[{{{{{{"}]})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    AnimalSaveData d;
    d.animals = {Rec(0, 1, {1, 2, 3})};
    // The document is filled before the read and copied, so a reader that cleared or half filled
    // it before refusing would be caught by the last check of the loop.
    const AnimalSaveData before = d;
    std::string why;
    const bool read = ReadAnimalDocument(c.text, d, &why);
    // An empty reason means the text has to be accepted, and the refusal checks below do not apply
    // to it.
    if (!*c.why) {
      EXPECT_TRUE(read) << why;
      continue;
    }
    EXPECT_FALSE(read);
    // The reason is matched as a part of the message, so the reader may add details such as a
    // position without breaking the case.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(d, before);
  }
}

TEST(AnimalDocument, EachRecordIsReadOnItsOwn) {
  // The expected record for two of the cases. In the one where a bare 7 comes first, the record
  // behind it carries id 1 in its text and is nevertheless compared with this one, whose id is 0.
  const AnimalData cat = Rec(0, 2, {1, 2, 0}, false, "v.wav");
  struct Case {
    const char* text;
    AnimalSaveData expected;
    std::vector<std::string> dropped;
  } cases[] = {
      {R"({"animals":[{"id":0,"prefabIndex":2,"position":{"x":1,"y":2},"voicePath":null}],"coins":[]})",
       {{Rec(0, 2, {1, 2, 0})}, std::vector<CoinPopupData>{}},
       {"animals[0].voicePath has the wrong form and takes its default"}},
      {R"({"animals":[{"id":0,"prefabIndex":0.0,"isPicked":1}]})",
       {{Rec(0, 0, {0, 0, 0})}, std::nullopt},
       {"animals[0].prefabIndex has the wrong form and takes its default",
        "animals[0].isPicked has the wrong form and takes its default"}},
      {R"({"animals":[{"id":0,"prefabIndex":2,"position":{"x":1,"y":2},"voicePath":"v.wav"}],"coins":null})",
       {{cat}, std::vector<CoinPopupData>{}},
       {"\"coins\" is not a list and is read as an empty one"}},
      {R"({"animals":[7,{"id":1,"prefabIndex":2,"position":{"x":1,"y":2},"voicePath":"v.wav"}],"coins":[)"
       R"(5,{"coinId":3,"position":"here","collected":true}]})",
       {{cat}, std::vector<CoinPopupData>{Coin(3, {0, 0, 0}, true)}},
       {"animals[0] is not an object and is left out", "coins[0] is not an object and is left out",
        "coins[1].position is not an object and takes its default"}},
      {R"({"animals":[{"position":{"x":"1","y":2}}]})",
       {{Rec(0, 0, {0, 2, 0})}, std::nullopt},
       {"animals[0].position.x has the wrong form and takes its default"}},
      // Nested deeper than a record holds: of the wrong form where it stands.
      {R"({"animals":[{"position":{"x":[1],"y":2}}]})",
       {{Rec(0, 0, {0, 2, 0})}, std::nullopt},
       {"animals[0].position.x has the wrong form and takes its default"}},
  };
  // The notes are compared as a whole list, so their wording, their number and their order count:
  // animals come before coins and, within a record, members come in the order of the text. A
  // missing coin list gives nullopt, while "coins":null gives an empty list and a note.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AnimalSaveData d;
    std::vector<std::string> dropped;
    ASSERT_TRUE(ReadAnimalDocument(c.text, d, nullptr, &dropped));
    EXPECT_EQ(d, c.expected);
    EXPECT_EQ(dropped, c.dropped);
  }
}

// Depth counts per record: what one record nests too deep costs that record's member, never the
// other records, however deep it goes.
TEST(AnimalDocument, ARecordNestedTooDeepLosesOnlyWhatIsTooDeep) {
  // Both records are well formed. They sit before or after the damaged one in the cases, to show
  // that damage on either side leaves a neighbour readable.
  const std::string cat = R"({"id":0,"prefabIndex":0,"position":{"x":1,"y":2,"z":0}})";
  const std::string second = R"({"id":1,"prefabIndex":0,"position":{"x":1,"y":2,"z":0}})";
  // Builds objects inside one another around the number 1; two rounds would give {"a":{"a":1}}.
  // The closing braces match the opening ones, so nothing but the depth is wrong with it.
  std::string deepObject;
  for (int i = 0; i < 100000; ++i) deepObject += R"({"a":)";
  deepObject += "1" + std::string(100000, '}');
  // Inside a record one nested level is accepted, as the position needs it. In
  // "meta":{"tags":["x"]} the list is a second level, so the whole of meta goes. A position given
  // as a list is reported as not being an object, even though it also nests deeper. A deep member
  // inside a position, such as w, costs that member while x, y and z stay.
  struct Case {
    std::string what;
    std::string text;
    AnimalSaveData expected;
    std::vector<std::string> dropped;
  } cases[] = {
      {"a record with tags in its meta",
       R"({"animals":[)" + cat + R"(,{"id":1,"prefabIndex":3,"meta":{"tags":["x"]},"position":{"x":4,"y":0,"z":0}}]})",
       {{Rec(0, 0, {1, 2, 0}), Rec(1, 3, {4, 0, 0})}, std::nullopt},
       {"animals[1].meta nests too deep and is left out"}},
      {"a position that is a list",
       R"({"animals":[{"id":0,"prefabIndex":2,"position":[{"x":1,"y":2,"z":0}]},)" + second + "]}",
       {{Rec(0, 2, {0, 0, 0}), Rec(1, 0, {1, 2, 0})}, std::nullopt},
       {"animals[0].position is not an object and takes its default"}},
      {"a coin with a deep member of its position",
       R"({"animals":[)" + cat + R"(],"coins":[{"coinId":5,"position":{"x":1,"y":1,"z":0,"w":{"a":1}},"collected":true}]})",
       {{Rec(0, 0, {1, 2, 0})}, std::vector<CoinPopupData>{Coin(5, {1, 1, 0}, true)}},
       {"coins[0].position.w nests too deep and is left out"}},
      {"a deep member of the document itself",
       R"({"animals":[)" + cat + R"(],"extra":{"a":{"b":{"c":[]}}}})",
       {{Rec(0, 0, {1, 2, 0})}, std::nullopt},
       {"\"extra\" nests too deep and is left out"}},
      {"a record 100,000 levels deep",
       R"({"animals":[)" + std::string(100000, '[') + std::string(100000, ']') + "," + second + "]}",
       {{Rec(0, 0, {1, 2, 0})}, std::nullopt},
       {"animals[0] is not an object and is left out"}},
      {"a member 100,000 levels deep",
       R"({"animals":[)" + cat.substr(0, cat.size() - 1) + R"(,"deep":)" + deepObject + "}]}",
       {{Rec(0, 0, {1, 2, 0})}, std::nullopt},
       {"animals[0].deep nests too deep and is left out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimalSaveData d;
    std::vector<std::string> dropped;
    std::string why;
    // Even the cases 100,000 levels deep have to count as read. Each ends with one note and the
    // rest of the document intact.
    ASSERT_TRUE(ReadAnimalDocument(c.text, d, &why, &dropped)) << why;
    EXPECT_EQ(d, c.expected);
    EXPECT_EQ(dropped, c.dropped);
  }
}

// The writer's own form is read by a reader of its own; every text, in that form or close to
// it, reads as the same text with spaces between its tokens (which only the general reader takes).
TEST(AnimalDocument, TheWritersFormReadsAsAnyOtherForm) {
  // No string in the texts below holds one of these characters.
  auto spaced = [](const std::string& t) {
    // Puts a space behind each colon, comma, opening brace and opening bracket, so {"id":0,"x":1}
    // becomes { "id": 0, "x": 1}. It does not know about strings, so a text with one of these
    // characters inside a string would have its value changed and the comparison below would be
    // wrong.
    std::string out;
    for (char c : t) {
      out += c;
      if (c == ':' || c == ',' || c == '{' || c == '[') out += ' ';
    }
    return out;
  };
  AnimalSaveData big;
  big.animals = {Rec(0, 2, {1.5f, -0.25f, 0}, false, "animal_0.wav"), Rec(1, 5, {-0.0f, 1e-7f, 3.4e38f}, true)};
  big.coins = std::vector<CoinPopupData>{Coin(-5, {0.1f, 2, 0}, true), Coin(INT_MAX, {-7, 7, 0}, false),
                                          Coin(INT_MIN, {1, 1, 1}, false)};
  AnimalSaveData noCoins = big;
  noCoins.coins.reset();
  // One record exactly as the writer puts it out, with all members in order and without spaces.
  // The variations below each change a single spot of it.
  const std::string animal = R"({"id":0,"prefabIndex":1,"position":{"x":1.0,"y":2.0,"z":0.0},"isPicked":false,)"
                             R"("voicePath":"","uniqueID":""})";
  auto doc = [&](const std::string& record) { return R"({"animals":[)" + record + R"(],"coins":[]})"; };
  // Swaps the first place where the given piece occurs in the record. The piece must occur:
  // otherwise find() gives npos and replace() throws std::out_of_range.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string r = animal;
    r.replace(r.find(from), from.size(), to);
    return doc(r);
  };
  // The list goes from the writer's own output over small departures to broken text. The two
  // readers may accept or refuse any of them, but they have to agree. The ids 2147483648 and
  // -2147483649 lie one beyond each end of the int range.
  const std::string texts[] = {
      WriteAnimalDocument(big),
      WriteAnimalDocument(noCoins),
      WriteAnimalDocument(AnimalSaveData{}),
      R"({"animals":[]})",
      doc(animal),
      with(R"("x":1.0)", R"("x":-0)"),        // an integer where a float stands
      with(R"("x":1.0)", R"("x":1)"),
      with(R"("x":1.0)", R"("x":-0.0)"),
      with(R"("x":1.0)", R"("x":1E+2)"),
      with(R"("x":1.0)", R"("x":1e400)"),     // beyond the float range
      with(R"("x":1.0)", R"("x":01.0)"),      // not JSON
      with(R"("x":1.0)", R"("x":1.)"),
      with(R"("id":0)", R"("id":-0)"),
      with(R"("id":0)", R"("id":1.0)"),       // a float where an integer stands
      with(R"("id":0)", R"("id":2147483648)"),
      with(R"("id":0)", R"("id":-2147483649)"),
      with(R"("id":0)", R"("id":99999999999999999999)"),
      with(R"("id":0)", R"("id":007)"),
      with(R"("isPicked":false)", R"("isPicked":true)"),
      with(R"("isPicked":false)", R"("isPicked":0)"),
      with(R"("voicePath":"")", R"("voicePath":"a"b")"),
      with(R"("voicePath":"")", R"("voicePath":"café é")"),
      with(R"("voicePath":"")", "\"voicePath\":\"caf\xc3\xa9\""),
      with(R"("voicePath":"")", "\"voicePath\":\"bad \xff\""),
      with(R"("voicePath":"")", "\"voicePath\":\"tab\there\""),
      with(R"("voicePath":"")", R"("voicePath":null)"),
      with(R"("uniqueID":"")", R"("uniqueID":"u","uniqueID":"v")"),  // the last of two counts
      with(R"("prefabIndex":1,)", ""),
      with(R"({"id":0,)", R"({"extra":[1,2],"id":0,)"),
      R"({"coins":[],"animals":[]})",
      doc(animal) + " ",
      doc(animal) + "x",
      doc(animal).substr(0, 40),
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    AnimalSaveData a, b;
    // Both documents start with the same odd record. If a text is refused, equality then shows
    // that both readers left it alone; if it is read, a leftover 9 would show up as a difference.
    a.animals = b.animals = {Rec(9, 9, {9, 9, 9})};
    std::vector<std::string> droppedA, droppedB;
    const bool readA = ReadAnimalDocument(t, a, nullptr, &droppedA);
    const bool readB = ReadAnimalDocument(spaced(t), b, nullptr, &droppedB);
    EXPECT_EQ(readA, readB);
    EXPECT_EQ(a, b);
    // The notes about dropped members have to agree too, so the faster path may not swallow or
    // reword one.
    EXPECT_EQ(droppedA, droppedB);
    if (readA) {  // -0 and 0 are apart in the text the document gives back
      EXPECT_EQ(WriteAnimalDocument(a), WriteAnimalDocument(b));
    }
  }
  // The loop compares one reader with the other; this last part compares the result with the
  // document that was written, so an error shared by both readers would still be noticed.
  AnimalSaveData back;
  ASSERT_TRUE(ReadAnimalDocument(WriteAnimalDocument(big), back));
  EXPECT_EQ(back, big);
  EXPECT_EQ(WriteAnimalDocument(back), WriteAnimalDocument(big));
}

// ---- the roster in the gameplay scene ----

// The lines the roster and the animals' areas write (the scene's other parts log too).
std::vector<std::string> RosterLines(const LogCapture& log) {
  // A line is recognised by its beginning. A new message of the roster that starts differently
  // stays out of the exact comparisons until its beginning is added here. Some entries cover
  // several messages: "No animal" matches both the refused pick and the refused drop.
  static const char* kPrefixes[] = {
      "Selected animal", "Cannot select", "Animal selected via", "Player left", "No animal", "Too far",
      "Already holding", "Animal not found", "This animal", "Picked animal", "Dropped animal", "Stopped emoji",
      "Started emoji", "Animal assigned", "Cannot spawn"};
  std::vector<std::string> out;
  for (const LogLine& l : log.lines())
    for (const char* p : kPrefixes)
      if (l.text.rfind(p, 0) == 0) {
        // The break after this keeps a line that matches two beginnings from being listed twice.
        // The lines stay in the order in which they were logged, which the tests compare.
        out.push_back(l.text);
        break;
      }
  return out;
}

class RosterScene : public GameplayWorld {
 protected:
  // Looked up anew on each call, so a test can go on using it after StartWith() or Restart()
  // without holding on to a pointer from the scene before.
  AnimalPrefabController* Roster() { return Find<AnimalPrefabController>(); }
  SceneObject* Player() { return Named("Player"); }
  Collider2D& PlayerCollider() { return *Player()->GetComponent<CircleCollider2D>(); }
  // The place is the animal's index in the saved document. at() throws for an index past the end,
  // while a place whose record has an unknown template exists and gives null.
  SceneObject* Animal(size_t i) { return Roster()->spawnedAnimals.at(i).get(); }
  void CharacterAt(Vector3 p) { Player()->transform().SetPosition(p); }
  std::string Stored() { return Prefs::GetString("ANIMAL_JSON"); }
  // Reads the flushed text, where Stored() asks Prefs. Checks made through this one therefore also
  // require that the save has been flushed.
  AnimalSaveData StoredDocument() {
    AnimalSaveData d;
    // An EXPECT and not an ASSERT, because the fatal form returns without a value and cannot be
    // used in a function that returns one. After a failed read the caller gets a default document.
    EXPECT_TRUE(ReadAnimalDocument(FlushedString("ANIMAL_JSON"), d)) << FlushedString("ANIMAL_JSON");
    return d;
  }
  // Gives an empty name for null, so the tables of cases can write "" for nothing selected or
  // nothing held.
  static std::string NameOf(SceneObject* o) { return o ? o->name : ""; }
  Vector3 CarryPoint() { return Named("CarryPoint")->transform().position(); }
};

// Cat (template 0) to the right of the character and Dog (template 1) to its left, both free.
const std::string kCatAndDog = Doc({Rec(0, 0, {3, 0, 0}), Rec(1, 1, {-3, 0, 0})});

TEST_F(RosterScene, AFreshStoreStartsEmptyAndWritesNothingUntilTheFirstChange) {
  Frames(1);
  // Free animals drop their first coins after about five seconds, so six seconds leave room for a
  // whole round. With no animals nothing may drop, and nothing may be saved.
  Seconds(6);
  EXPECT_TRUE(Roster()->spawnedAnimals.empty());
  EXPECT_TRUE(Roster()->saveData.animals.empty());
  EXPECT_EQ(Named("Coin"), nullptr);
  EXPECT_FALSE(Prefs::HasKey("ANIMAL_JSON"));
  EXPECT_FALSE(Flushed("ANIMAL_JSON"));
  EXPECT_EQ(Roster()->GetSelectedAnimal(), nullptr);
  EXPECT_EQ(Roster()->GetPickedAnimal(), nullptr);
}

TEST_F(RosterScene, ASpawnedAnimalIsHeldSelectedAndSavedAtOnce) {
  Frames(1);
  LogCapture log;
  // Template 3 is the Chick. The new animal becomes a child of the carry point with a local
  // position of zero, so it moves along with the character.
  Roster()->SpawnAnimal(3);
  SceneObject* chick = Animal(0);
  ASSERT_TRUE(chick);
  EXPECT_EQ(chick->name, "Chick");
  EXPECT_EQ(Roster()->GetPickedAnimal(), chick);
  EXPECT_EQ(Roster()->GetSelectedAnimal(), chick);
  EXPECT_EQ(chick->transform().parent(), &Named("CarryPoint")->transform());
  EXPECT_EQ(chick->transform().localPosition(), Vector3::zero());
  // Spawning selects and holds the animal without the messages of a selection or a pick; the one
  // line is about recording.
  EXPECT_EQ(RosterLines(log), std::vector<std::string>{"Animal assigned for recording: Chick"});
  // The record holds the world position, not the local one of zero: the carry point is 0.8 above
  // the character, who stands at the origin.
  EXPECT_EQ(FlushedString("ANIMAL_JSON"),
            R"({"animals":[{"id":0,"prefabIndex":3,"position":{"x":0.0,"y":0.8,"z":0.0},"isPicked":true,)"
            R"("voicePath":"","uniqueID":""}],"coins":[]})");
}

// A spawn while an animal is held puts the held one down first, as a drop does; it no longer
// stays stuck to the carry point for good.
TEST_F(RosterScene, SpawningWhileHoldingDropsTheHeldAnimalFirst) {
  Frames(1);
  // Spawned before the capture starts, so the lines checked below belong to the second spawn
  // alone.
  Roster()->SpawnAnimal(0);
  LogCapture log;
  Roster()->SpawnAnimal(1);
  SceneObject* cat = Animal(0);
  SceneObject* dog = Animal(1);
  EXPECT_EQ(RosterLines(log), (std::vector<std::string>{"Dropped animal: Cat", "Started emoji for: Cat after drop",
                                                        "Animal assigned for recording: Dog"}));
  EXPECT_EQ(cat->transform().parent(), nullptr);
  // A drop puts the animal one unit to the right of the carry point and a quarter above it. With
  // the carry point at (0, 0.8, 0) that is (1, 1.05, 0).
  const Vector3 dropSpot = CarryPoint() + Vector3{1, 0.25f, 0};
  EXPECT_EQ(cat->transform().position(), dropSpot);
  EXPECT_EQ(Roster()->GetPickedAnimal(), dog);
  AnimalSaveData d = StoredDocument();
  ASSERT_EQ(d.animals.size(), 2u);
  EXPECT_EQ(d.animals[0], Rec(0, 0, dropSpot, false));
  EXPECT_EQ(d.animals[1], Rec(1, 1, CarryPoint(), true));

  // The earlier animal is free: it drops coins and can be picked up again.
  Seconds(5.1);
  // One coin and not two: the cat is free and drops, while the dog is still held and does not.
  EXPECT_EQ(Roster()->saveData.coins->size(), 1u);
  // The dog must go first, since a pick is refused while something is held. The cat at (1, 1.05,
  // 0) is about 1.45 from the character, within the reach of 2.
  Roster()->DropAnimal();
  Roster()->SetSelectedAnimal(cat);
  Roster()->PickAnimal();
  EXPECT_EQ(Roster()->GetPickedAnimal(), cat);
}

TEST_F(RosterScene, IdsStayZeroToNMinusOneThroughRestarts) {
  Frames(1);
  // Ids follow the order of spawning and not the template: templates 4, 0 and 5 become ids 0, 1
  // and 2. Each spawn drops the animal before it, so the Frog is the one still held at the end.
  for (int kind : {4, 0, 5}) Roster()->SpawnAnimal(kind);
  const std::string stored = FlushedString("ANIMAL_JSON");
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    Restart();
    Frames(1);
    ASSERT_EQ(Roster()->spawnedAnimals.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Roster()->saveData.animals[size_t(i)].id, i);
    EXPECT_EQ(NameOf(Animal(0)), "Pig");
    EXPECT_EQ(NameOf(Animal(1)), "Cat");
    EXPECT_EQ(NameOf(Animal(2)), "Frog");
    EXPECT_EQ(Roster()->GetPickedAnimal(), Animal(2));  // the last one was still held
    EXPECT_EQ(Animal(2)->transform().parent(), &Named("CarryPoint")->transform());
    EXPECT_EQ(FlushedString("ANIMAL_JSON"), stored);  // a restore writes nothing back
  }
  // The next id is the length of the list, 3 here. Ids that drifted over the restarts would show
  // up in this value.
  Roster()->SpawnAnimal(2);
  EXPECT_EQ(Roster()->saveData.animals.back().id, 3);
}

TEST_F(RosterScene, ARestoredHeldAnimalComesBackAtTheCarryPointWithoutCoins) {
  StartWith(Doc({Rec(0, 0, {4, 4, 0}, true)}));
  SceneObject* cat = Animal(0);
  EXPECT_EQ(cat->transform().parent(), &Named("CarryPoint")->transform());
  EXPECT_EQ(cat->transform().localPosition(), Vector3::zero());
  EXPECT_EQ(Roster()->GetPickedAnimal(), cat);
  EXPECT_EQ(Roster()->GetSelectedAnimal(), cat);
  EXPECT_TRUE(cat->GetComponent<Animator>()->IsInState("Voice"));  // the voice loop runs
  // Longer than the five seconds a free animal waits before its first coin, so an empty list means
  // that holding suppresses the drops.
  Seconds(6);
  EXPECT_TRUE(Roster()->saveData.coins->empty());
  EXPECT_EQ(Roster()->saveData.animals[0].position, (Vector3{4, 4, 0}));  // held: the record keeps its spot
}

TEST_F(RosterScene, ADropPlacesTheAnimalBesideTheCarryPointAndRestartsItsCoins) {
  StartWith(Doc({Rec(0, 0, {4, 4, 0}, true)}));
  CharacterAt({1, -2, 0});
  LogCapture log;
  Roster()->DropAnimal();
  SceneObject* cat = Animal(0);
  // Worked out from its parts: the character at (1, -2), the carry point 0.8 above, and the drop
  // offset of (1, 0.25) give (2, -0.95, 0).
  const Vector3 spot = Vector3{1, -2, 0} + Vector3{0, 0.8f, 0} + Vector3{1, 0.25f, 0};
  EXPECT_EQ(cat->transform().position(), spot);
  EXPECT_EQ(Roster()->GetSelectedAnimal(), nullptr);
  EXPECT_EQ(Roster()->GetPickedAnimal(), nullptr);
  EXPECT_EQ(StoredDocument().animals[0], Rec(0, 0, spot, false));
  EXPECT_EQ(RosterLines(log), (std::vector<std::string>{"Dropped animal: Cat", "Started emoji for: Cat after drop"}));
  // The wait counts from the drop. Nothing may appear after 4.9 seconds, and the further 0.2
  // passes the five-second mark and brings exactly one coin.
  Seconds(4.9);
  EXPECT_TRUE(Roster()->saveData.coins->empty());
  Seconds(0.2);
  EXPECT_EQ(Roster()->saveData.coins->size(), 1u);
}

// 300 free animals drop their coins in one frame: that frame ends with all of them in the
// store, each under its own id, and a game killed right after it starts again with every one.
TEST_F(RosterScene, ARoundOfDropsInOneFrameIsFlushedByTheFramesEnd) {
  // Twenty columns and fifteen rows, 0.6 apart: x runs from -6 to 5.4 and y from -4 to 4.4. All
  // places lie inside the fence at 7.5, so restoring moves no animal.
  std::vector<AnimalData> animals;
  for (int i = 0; i < 300; ++i)
    animals.push_back(Rec(i, i % 6, {float(i % 20) * 0.6f - 6, float(i / 20) * 0.6f - 4, 0}));
  StartWith(Doc(animals));
  while (Roster()->saveData.coins->empty()) Frames(1);
  ASSERT_EQ(Roster()->saveData.coins->size(), 300u) << "every animal drops in the same frame";
  // Read straight after the frame in which the coins appeared, with no further frame and no
  // explicit save, so the flush must have happened within that frame.
  const AnimalSaveData stored = StoredDocument();
  ASSERT_TRUE(stored.coins);
  EXPECT_EQ(*stored.coins, *Roster()->saveData.coins);
  // A set drops duplicates, so 300 entries prove that no two coins of the round share an id. The
  // drops happen in one frame, so an id taken from the time alone would repeat.
  std::set<int> ids;
  for (const CoinPopupData& c : *stored.coins) ids.insert(c.coinId);
  EXPECT_EQ(ids.size(), 300u);
  // Starts the game again in the way of a kill, so a coin that had been waiting for an orderly
  // exit to be saved would be missing below.
  Restart(false);
  Frames(1);
  EXPECT_EQ(Roster()->saveData.coins->size(), 300u);
}

// A roster switched off in the frame of a drop, before that frame's end, saves the drop then. A
// routine started after the coin routines runs after them in the frame, between the drops and
// the frame's end.
Routine SwitchOffOnTheFirstDrop(AnimalPrefabController* roster) {
  while (roster->saveData.coins->empty()) co_await NextFrame{};
  roster->gameObject().SetActive(false);
}

TEST_F(RosterScene, ADropIsSavedWhenTheRosterIsSwitchedOffBeforeTheFramesEnd) {
  StartWith(kCatAndDog);
  // The routine lives on an object of its own and not on the roster, which it switches off. It is
  // started after the scene, and so behind the coin routines in the frame.
  struct Host : Behaviour {};
  Host* host = SceneObject::Create("Host")->AddComponent<Host>();
  host->StartRoutine(SwitchOffOnTheFirstDrop(Roster()));
  // Kept in a local because the loop and the checks go on reading the roster after its object has
  // been switched off.
  AnimalPrefabController* roster = Roster();
  while (roster->gameObject().activeSelf()) Frames(1);
  // Cat and Dog are both free and drop in the same frame, so both coins have to be in the save
  // made on switching off.
  ASSERT_EQ(roster->saveData.coins->size(), 2u);
  const AnimalSaveData stored = StoredDocument();
  ASSERT_TRUE(stored.coins);
  EXPECT_EQ(*stored.coins, *roster->saveData.coins);
}

// The selection table, event by event, with the messages each writes.
TEST_F(RosterScene, SelectionStates) {
  // The state is set up first, then one event is applied. Entering and leaving are calls to the
  // area's handlers, while the other events call the roster directly.
  enum class From { Idle, SelectedCat, SelectedDog, HoldingCat };
  enum class Event { EnterCat, EnterDog, LeaveCat, LeaveDog, PickNear, PickFar, Drop, Spawn };
  // An empty name means none. Some rows are easy to misread: a refused selection is still followed
  // by the "selected via trigger" line, leaving the held animal keeps it selected, and a pick from
  // too far away clears the selection but not the hold.
  struct Case {
    const char* what;
    From from;
    Event event;
    const char* selected;
    const char* held;
    std::vector<std::string> lines;
  } cases[] = {
      {"enter from idle", From::Idle, Event::EnterCat, "Cat", "",
       {"Selected animal set to: Cat", "Animal selected via trigger: Cat"}},
      {"enter another", From::SelectedDog, Event::EnterCat, "Cat", "",
       {"Selected animal set to: Cat", "Animal selected via trigger: Cat"}},
      {"enter while holding", From::HoldingCat, Event::EnterDog, "Cat", "Cat",
       {"Cannot select Dog because Cat is already picked", "Animal selected via trigger: Dog"}},
      {"leave the selected", From::SelectedCat, Event::LeaveCat, "", "",
       {"Selected animal cleared", "Player left Cat area"}},
      {"leave the held", From::HoldingCat, Event::LeaveCat, "Cat", "Cat", {"Player left Cat area"}},
      {"leave one not selected", From::SelectedCat, Event::LeaveDog, "Cat", "", {}},
      {"leave from idle", From::Idle, Event::LeaveCat, "", "", {}},
      {"pick", From::SelectedCat, Event::PickNear, "Cat", "Cat",
       {"Stopped emoji for: Cat before pickup", "Picked animal: Cat"}},
      {"pick too far", From::SelectedCat, Event::PickFar, "", "",
       {"Too far from Cat! Distance: 2.50. Get closer to pick."}},
      {"pick while holding", From::HoldingCat, Event::PickNear, "Cat", "Cat",
       {"Already holding Cat. Drop it first before picking another."}},
      {"pick while holding, too far", From::HoldingCat, Event::PickFar, "", "Cat",
       {"Too far from Cat! Distance: 3.80. Get closer to pick."}},
      {"pick with nothing selected", From::Idle, Event::PickNear, "", "",
       {"No animal selected! Walk near an animal first."}},
      {"drop", From::HoldingCat, Event::Drop, "", "", {"Dropped animal: Cat", "Started emoji for: Cat after drop"}},
      {"drop from idle", From::Idle, Event::Drop, "", "", {"No animal to drop!"}},
      {"drop with a selection", From::SelectedCat, Event::Drop, "Cat", "", {"No animal to drop!"}},
      {"spawn from idle", From::Idle, Event::Spawn, "Bunny", "Bunny", {"Animal assigned for recording: Bunny"}},
      {"spawn while holding", From::HoldingCat, Event::Spawn, "Bunny", "Bunny",
       {"Dropped animal: Cat", "Started emoji for: Cat after drop", "Animal assigned for recording: Bunny"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWith(kCatAndDog);
    AnimalPrefabController* roster = Roster();
    SceneObject* cat = Animal(0);
    SceneObject* dog = Animal(1);
    // Both animals stand 3 away, out of reach. No frame runs between here and the checks, so the
    // walking about below starts no trigger of its own.
    CharacterAt({0, 0, 0});
    switch (c.from) {
      case From::Idle: break;
      case From::SelectedCat: roster->SetSelectedAnimal(cat); break;
      case From::SelectedDog: roster->SetSelectedAnimal(dog); break;
      case From::HoldingCat:
        roster->SetSelectedAnimal(cat);
        // One unit from the cat, so the pick succeeds. The character then returns to the origin
        // and takes the held cat along, which puts it at (0, 0.8, 0).
        CharacterAt({2, 0, 0});
        roster->PickAnimal();
        CharacterAt({0, 0, 0});
        ASSERT_EQ(roster->GetPickedAnimal(), cat);
        break;
    }
    // Both the stored text and the log are taken after the state has been set up, so what the
    // setup saved and logged is not mistaken for an effect of the event.
    const std::string before = Stored();
    LogCapture log;
    switch (c.event) {
      case Event::EnterCat: cat->GetComponent<AnimalPrefab>()->OnTriggerEnter2D(PlayerCollider()); break;
      case Event::EnterDog: dog->GetComponent<AnimalPrefab>()->OnTriggerEnter2D(PlayerCollider()); break;
      case Event::LeaveCat: cat->GetComponent<AnimalPrefab>()->OnTriggerExit2D(PlayerCollider()); break;
      case Event::LeaveDog: dog->GetComponent<AnimalPrefab>()->OnTriggerExit2D(PlayerCollider()); break;
      case Event::PickNear:
        // At 1.5 from the cat the pick is within reach. When the cat is already held it is only
        // 0.8 away, so the request gets as far as the "Already holding" refusal.
        if (c.from != From::HoldingCat) CharacterAt({1.5f, 0, 0});
        roster->PickAnimal();
        break;
      case Event::PickFar:
        // The distance is checked before the question whether something is held, so this case
        // reports the distance. The cat ends up at 0.8 + 3 = 3.80 above the character; in the
        // other case it stands at 3 - 0.5 = 2.50.
        if (c.from == From::HoldingCat)
          cat->transform().SetLocalPosition({0, 3, 0});  // a kick moved it off the carry point
        else
          CharacterAt({0.5f, 0, 0});
        roster->PickAnimal();
        break;
      case Event::Drop: roster->DropAnimal(); break;
      case Event::Spawn: roster->SpawnAnimal(2); break;
    }
    EXPECT_EQ(NameOf(roster->GetSelectedAnimal()), c.selected);
    EXPECT_EQ(NameOf(roster->GetPickedAnimal()), c.held);
    EXPECT_EQ(RosterLines(log), c.lines);
    // A spawn, a drop of a held animal and a successful pick are the events that save. Selecting,
    // clearing the selection and refused requests must leave the text as it was, since the
    // selection is not part of the document.
    const bool changes = c.event == Event::Spawn || (c.event == Event::Drop && c.from == From::HoldingCat) ||
                         (c.event == Event::PickNear && c.from == From::SelectedCat);
    EXPECT_EQ(Stored() != before, changes);  // a refused request saves nothing
  }
}

TEST_F(RosterScene, AHeldAnimalTooFarAwayCanStillBeDropped) {
  StartWith(Doc({Rec(0, 0, {0, 0, 0}, true)}));
  Animal(0)->transform().SetLocalPosition({0, 3, 0});
  // Refused because the cat is 3.8 away, and the refusal clears the selection. That gives the
  // state needed here: an animal held but not selected.
  Roster()->PickAnimal();
  ASSERT_EQ(Roster()->GetSelectedAnimal(), nullptr);
  // The drop goes by the held animal and not by the selection, otherwise this animal could not be
  // put down again.
  Roster()->DropAnimal();
  EXPECT_EQ(Roster()->GetPickedAnimal(), nullptr);
  EXPECT_FALSE(StoredDocument().animals[0].isPicked);
}

TEST_F(RosterScene, ThePickDistanceIsAtMostTwo) {
  // Exactly 2 is still allowed, from either side and from below. The two cases at 2.004 are
  // refused although the message rounds to 2.00, so the comparison uses the unrounded value. One
  // of them differs in z alone, which shows that z counts as well.
  struct Case {
    Vector3 character;  // the cat stands at (3, 0, 0)
    const char* refusal;  // empty: the pick succeeds
  } cases[] = {
      {{1, 0, 0}, ""},
      {{5, 0, 0}, ""},
      {{3, -2, 0}, ""},
      {{0.996f, 0, 0}, "Too far from Cat! Distance: 2.00. Get closer to pick."},
      {{3, 0, -2.004f}, "Too far from Cat! Distance: 2.00. Get closer to pick."},
      {{-7, 0, 0}, "Too far from Cat! Distance: 10.00. Get closer to pick."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Fmt::Vec(c.character));
    StartWith(Doc({Rec(0, 0, {3, 0, 0})}));
    Roster()->SetSelectedAnimal(Animal(0));
    CharacterAt(c.character);
    LogCapture log;
    Roster()->PickAnimal();
    if (*c.refusal) {
      EXPECT_EQ(RosterLines(log), std::vector<std::string>{c.refusal});
      EXPECT_EQ(Roster()->GetSelectedAnimal(), nullptr);
      EXPECT_EQ(Roster()->GetPickedAnimal(), nullptr);
    } else {
      EXPECT_EQ(Roster()->GetPickedAnimal(), Animal(0));
    }
  }
}

TEST_F(RosterScene, WithoutACharacterAPickSucceedsAtAnyDistance) {
  StartWith(Doc({Rec(0, 0, {3, 0, 0})}));
  // With no character known there is no distance to check. The player object is moved 103 away
  // from the cat to show that its place plays no part.
  Roster()->playerTransform = nullptr;
  CharacterAt({-100, 0, 0});
  Roster()->SetSelectedAnimal(Animal(0));
  Roster()->PickAnimal();
  EXPECT_EQ(Roster()->GetPickedAnimal(), Animal(0));
}

TEST_F(RosterScene, PicksOfAnimalsTheDocumentDoesNotAllowAreRefused) {
  // A free animal whose record says it is picked.
  StartWith(Doc({Rec(0, 0, {3, 0, 0}), Rec(1, 1, {3, 0, 0})}));
  // Changes the record alone: the cat is still free in the scene and nothing is held. The
  // character stands on the cat, so the distance cannot be the reason for the refusal.
  Roster()->saveData.animals[0].isPicked = true;
  CharacterAt({3, 0, 0});
  LogCapture log;
  Roster()->SetSelectedAnimal(Animal(0));
  Roster()->PickAnimal();
  EXPECT_EQ(RosterLines(log), (std::vector<std::string>{"Selected animal set to: Cat", "This animal is already picked!"}));
  // A refused pick clears the selection here too, as it does when the animal is too far away.
  EXPECT_EQ(Roster()->GetSelectedAnimal(), nullptr);

  // Selecting accepts any object, but this one was not made by the roster and has no record. The
  // pick is where that is found out, before anything is held.
  SceneObject* stranger = SceneObject::Create("Stranger");
  stranger->transform().SetPosition({3, 0, 0});
  log.Clear();
  Roster()->SetSelectedAnimal(stranger);
  Roster()->PickAnimal();
  EXPECT_EQ(RosterLines(log), (std::vector<std::string>{"Selected animal set to: Stranger", "Animal not found in save data!"}));
  EXPECT_EQ(Roster()->GetSelectedAnimal(), nullptr);
}

TEST_F(RosterScene, WalkingIntoAnAnimalsAreaSelectsIt) {
  StartWith(kCatAndDog);
  LogCapture log;
  // One unit from the cat, where the character's collider overlaps its area. This time the trigger
  // comes from the physics and not from a direct call, so frames have to run.
  CharacterAt({2, 0, 0});
  Frames(2);
  EXPECT_EQ(RosterLines(log), (std::vector<std::string>{"Selected animal set to: Cat", "Animal selected via trigger: Cat"}));
  // The pick and the drop go through the buttons, so this also checks that they are connected to
  // the roster.
  ASSERT_TRUE(UI::FindButton("PickButton")->Press());
  EXPECT_EQ(Roster()->GetPickedAnimal(), Animal(0));
  ASSERT_TRUE(UI::FindButton("DropButton")->Press());
  EXPECT_EQ(Roster()->GetPickedAnimal(), nullptr);
  // After the drop the cat is not selected, so leaving its area writes no line. The two lines
  // about the dog are then all that is expected.
  log.Clear();
  CharacterAt({-2.5f, 0, 0});
  Frames(2);
  EXPECT_EQ(RosterLines(log), (std::vector<std::string>{"Selected animal set to: Dog", "Animal selected via trigger: Dog"}));
  CharacterAt({-2.5f, 4, 0});
  Frames(2);
  EXPECT_EQ(NameOf(Roster()->GetSelectedAnimal()), "");
}

TEST_F(RosterScene, ASpawnOfAnUnknownTemplateChangesNothing) {
  Frames(1);
  // One below the range, one past the last template (the valid indices are 0 to 5) and the largest
  // int. A refusal must come before any list is extended and before anything is saved.
  for (int index : {-1, 6, INT_MAX}) {
    LogCapture log;
    Roster()->SpawnAnimal(index);
    EXPECT_TRUE(log.Contains("Cannot spawn animal " + std::to_string(index) + ": there are 6 animal templates"));
  }
  EXPECT_TRUE(Roster()->spawnedAnimals.empty());
  EXPECT_FALSE(Prefs::HasKey("ANIMAL_JSON"));
}

TEST_F(RosterScene, EveryTemplateIsACompleteAnimal) {
  Frames(1);
  const std::vector<std::string> names = {"Cat", "Dog", "Bunny", "Chick", "Pig", "Frog"};
  ASSERT_EQ(Roster()->animalPrefabs.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    // Each spawn puts down the animal before it, so by the end five are free and the last is held.
    Roster()->SpawnAnimal(int(i));
    SceneObject* a = Animal(i);
    EXPECT_EQ(a->name, names[i]);
    EXPECT_TRUE(a->GetComponent<AnimalPrefab>());
    EXPECT_TRUE(a->GetComponent<AnimalVoice>());
    auto* area = a->GetComponent<CircleCollider2D>();
    ASSERT_TRUE(area);
    EXPECT_TRUE(area->isTrigger());
  }
  // The animators change state as a frame runs. The dropped animals are checked as well as the
  // held one, so being put down must not stop the voice state.
  Frames(1);
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_TRUE(Animal(i)->GetComponent<Animator>()->IsInState("Voice")) << names[i];  // the first "voice" trigger
}

// ---- mended faults: documents the roster cannot use ----

TEST_F(RosterScene, AnUnreadableDocumentIsKeptInAFileAndTheGameStartsEmpty) {
  // The first four texts are refused as a whole. The last is well-formed but 100,000 levels deep
  // and yields no animals. All five have to end the same way: the text kept, an error logged and
  // an empty roster.
  const std::string texts[] = {"", "{\"animals\":[{\"id\":0", "[1,2]", R"({"coins":[]})", DeeplyNested(100000)};
  int n = 0;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    // Each new text gets a file of its own with the next number, and the copies kept earlier are
    // not overwritten.
    ++n;
    LogCapture log;
    StartWith(text);
    const std::string file = DataPath() + "/ANIMAL_JSON.unreadable-" + std::to_string(n) + ".json";
    std::string kept;
    ASSERT_TRUE(Files::ReadAll(file, kept));
    EXPECT_EQ(kept, text);
    // One line in the log has to name the file, and the loop below checks that it is an error and
    // not a mere warning.
    ASSERT_EQ(log.Count(file), 1);
    for (const LogLine& l : log.lines()) {
      if (l.text.find(file) != std::string::npos) {
        EXPECT_EQ(l.level, LogLevel::Error);
      }
    }
    EXPECT_TRUE(Roster()->spawnedAnimals.empty());
    EXPECT_EQ(Stored(), text);  // replaced only by the first save
    Roster()->SpawnAnimal(0);
    EXPECT_EQ(StoredDocument().animals.size(), 1u);
    // Read a second time, because the save has now replaced the text in the store and the file is
    // the one place where the old text remains.
    ASSERT_TRUE(Files::ReadAll(file, kept));
    EXPECT_EQ(kept, text);
  }
}

// A document stored as a number (by hand, say) is kept by the store as it is read, once, and the
// game starts with no animals.
TEST_F(RosterScene, ADocumentThatIsNoTextIsKeptAsideOnce) {
  LogCapture log;
  // Writes the row directly into the database with the type int, a form the roster itself does not
  // save.
  RestartWithDatabase("INSERT OR REPLACE INTO prefs VALUES ('ANIMAL_JSON', 'int', 7);");
  Frames(1);
  const std::string file = DataPath() + "/ANIMAL_JSON.unreadable-1.txt";
  std::string kept;
  ASSERT_TRUE(Files::ReadAll(file, kept));
  EXPECT_EQ(kept, "7");
  EXPECT_EQ(log.Count(file), 1);
  // The store has already put the value aside, in a .txt file, so the roster must neither report
  // it again nor write a .json copy of its own.
  EXPECT_FALSE(log.Contains("The saved animals cannot be read"));
  EXPECT_FALSE(Files::Exists(DataPath() + "/ANIMAL_JSON.unreadable-1.json"));
  EXPECT_TRUE(Roster()->spawnedAnimals.empty());
  Roster()->SpawnAnimal(0);
  EXPECT_EQ(StoredDocument().animals.size(), 1u);
  // Counted again after a save, which must not lead to a second report about the value it
  // replaces.
  EXPECT_EQ(log.Count(file), 1);
}

TEST_F(RosterScene, AnUnreadableDocumentIsKeptOnceHoweverOftenTheGameStartsOnIt) {
  for (int i = 0; i < 3; ++i) {
    LogCapture log;
    if (i == 0)
      StartWith("{oops");
    else
      Restart();  // nothing was saved: the store still holds the text
    Frames(1);
    // The message returns on each start, because the text is still unreadable, but it names the
    // same file. A text that has already been kept gets no second copy.
    EXPECT_TRUE(log.Contains(DataPath() + "/ANIMAL_JSON.unreadable-1.json"));
  }
  EXPECT_FALSE(Files::Exists(DataPath() + "/ANIMAL_JSON.unreadable-2.json"));
}

// Six animals, one with tags in a meta member and one whose position is a list: both nest
// deeper than a record holds, and once hid every animal.
TEST_F(RosterScene, ARecordNestedTooDeepHidesNoAnimal) {
  std::string text = Doc({Rec(0, 0, {3, 0, 0}), Rec(1, 1, {-3, 0, 0}), Rec(2, 2, {0, 3, 0}), Rec(3, 3, {0, -3, 0}),
                          Rec(4, 4, {-2, -2, 0}), Rec(5, 5, {2, 2, 0})});
  // The 8 is the length of {"id":2, which is cut out and put back with the meta member behind it.
  // This relies on the compact form that Doc() gives.
  text.replace(text.find(R"({"id":2,)"), 8, R"({"id":2,"meta":{"tags":["x"]},)");
  const std::string list = R"("position":{"x":-2.0,"y":-2.0,"z":0.0})";
  // Puts brackets around the position of animal 4, the only one at (-2, -2), and leaves the object
  // inside them unchanged.
  text.replace(text.find(list), list.size(), R"("position":[{"x":-2.0,"y":-2.0,"z":0.0}])");
  LogCapture log;
  StartWith(text);
  EXPECT_TRUE(log.Contains("Saved animals: animals[2].meta nests too deep and is left out"));
  EXPECT_TRUE(log.Contains("Saved animals: animals[4].position is not an object and takes its default"));
  ASSERT_EQ(Roster()->spawnedAnimals.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_NE(Animal(i), nullptr) << i;
  EXPECT_EQ(Animal(2)->transform().position(), (Vector3{0, 3, 0}));
  // The position was given up, so the animal comes back at the default (0, 0, 0) and not at (-2,
  // -2). The animal with the deep meta keeps its place.
  EXPECT_EQ(Animal(4)->transform().position(), (Vector3{0, 0, 0}));
  const std::string file = DataPath() + "/ANIMAL_JSON.unreadable-1.json";
  std::string kept;
  ASSERT_TRUE(Files::ReadAll(file, kept));
  // The text was read, but parts of it are lost with the next save, so the whole of it has to be
  // kept as it was.
  EXPECT_EQ(kept, text);
  // Played on and saved: the next start has all six, from the writer's own text.
  Roster()->SpawnAnimal(0);
  // The spawn saved a fresh document without the damaged members, so this start may not complain
  // about the saved animals any more.
  Restart();
  LogCapture again;
  Frames(1);
  EXPECT_EQ(Roster()->spawnedAnimals.size(), 7u);
  EXPECT_EQ(StoredDocument().animals.size(), 7u);
  EXPECT_FALSE(again.Contains("Saved animals"));
}

TEST_F(RosterScene, ARecordWithAnUnknownTemplateIsKeptAndItsPlaceLeftEmpty) {
  // One index past the templates and one below them. The second record is also marked as picked,
  // to show that a record without an animal cannot become the held one.
  const AnimalData unknown = Rec(1, 99, {1, 1, 0}, false, "x");
  const AnimalData negative = Rec(3, -1, {2, 2, 0}, true);
  LogCapture log;
  StartWith(Doc({Rec(0, 0, {3, 0, 0}), unknown, Rec(2, 1, {-3, 0, 0}), negative}));
  EXPECT_TRUE(log.Contains("Animal 1 has the template index 99, but there are 6 animal templates"));
  EXPECT_TRUE(log.Contains("Animal 3 has the template index -1, but there are 6 animal templates"));
  ASSERT_EQ(Roster()->spawnedAnimals.size(), 4u);
  EXPECT_EQ(NameOf(Animal(0)), "Cat");
  EXPECT_EQ(Animal(1), nullptr);
  EXPECT_EQ(NameOf(Animal(2)), "Dog");
  EXPECT_EQ(Animal(3), nullptr);
  EXPECT_EQ(Roster()->GetPickedAnimal(), nullptr);

  // The roster stays aligned with the document: the dog's record is still number 2.
  Roster()->SetSelectedAnimal(Animal(2));
  CharacterAt({-2, 0, 0});
  Roster()->PickAnimal();
  Roster()->SpawnAnimal(5);
  AnimalSaveData d = StoredDocument();
  ASSERT_EQ(d.animals.size(), 5u);
  // Both records come through the save unchanged, with their index, position and flags, although
  // no animal in the scene belongs to them.
  EXPECT_EQ(d.animals[1], unknown);
  EXPECT_EQ(d.animals[3], negative);
  EXPECT_FALSE(d.animals[2].isPicked);  // dropped for the spawn
  EXPECT_EQ(d.animals[4].id, 4);
  EXPECT_EQ(d.animals[4].prefabIndex, 5);
}

TEST_F(RosterScene, AMemberOfTheWrongFormLosesOnlyThatMember) {
  // The positions are written as integers, which are accepted where floats are expected. The null
  // voice path is the one member of the wrong form.
  const std::string text =
      R"({"animals":[{"id":0,"prefabIndex":0,"position":{"x":3,"y":0,"z":0},"isPicked":false,"voicePath":null},)"
      R"({"id":1,"prefabIndex":1,"position":{"x":-3,"y":0,"z":0},"isPicked":false,"voicePath":""}],)"
      R"("coins":[{"coinId":7,"position":{"x":1,"y":1,"z":0},"timer":0,"collected":false}]})";
  LogCapture log;
  StartWith(text);
  EXPECT_TRUE(log.Contains("Saved animals: animals[0].voicePath has the wrong form and takes its default"));
  ASSERT_EQ(Roster()->spawnedAnimals.size(), 2u);
  EXPECT_EQ(NameOf(Animal(0)), "Cat");
  EXPECT_EQ(NameOf(Animal(1)), "Dog");
  EXPECT_NE(Named("Coin"), nullptr) << "the coin comes back too";
  // The whole text is kept, since the next save writes the member's default.
  const std::string file = DataPath() + "/ANIMAL_JSON.unreadable-1.json";
  std::string kept;
  ASSERT_TRUE(Files::ReadAll(file, kept));
  EXPECT_EQ(kept, text);
  EXPECT_TRUE(log.Contains("Parts of the saved animals cannot be read; the text is kept in " + file));
  // An explicit save after the loss: it must write both animals, including the one whose voice
  // path fell back to its default.
  Roster()->SaveToJSON();
  EXPECT_EQ(StoredDocument().animals.size(), 2u);
}

TEST_F(RosterScene, OfSeveralAnimalsSavedAsCarriedOnlyTheLastIsCarried) {
  LogCapture log;
  // The last of the carried records wins, here the Bunny with id 2. The Cat is set free where its
  // own record says, and its flag is cleared in memory as well, so the next save is consistent.
  StartWith(Doc({Rec(0, 0, {3, 1, 0}, true), Rec(1, 1, {-3, 0, 0}), Rec(2, 2, {0, 0.8f, 0}, true)}));
  EXPECT_TRUE(log.Contains("Animal 0 was saved as carried together with another one; it is put down"));
  Transform* carry = &Named("CarryPoint")->transform();
  EXPECT_EQ(Roster()->GetPickedAnimal(), Animal(2));
  EXPECT_EQ(Animal(2)->transform().parent(), carry);
  EXPECT_EQ(Animal(0)->transform().parent(), nullptr);
  EXPECT_EQ(Animal(0)->transform().position(), (Vector3{3, 1, 0}));
  EXPECT_FALSE(Roster()->saveData.animals[0].isPicked);
  // Put down for good: it drops coins and can be picked once the other one is dropped.
  Seconds(5.5);
  EXPECT_NE(Named("Coin"), nullptr);
  // Picking is refused while the Bunny is held, so it goes first. The character then stands one
  // unit below the cat, within reach.
  Roster()->DropAnimal();
  Roster()->SetSelectedAnimal(Animal(0));
  CharacterAt({3, 0, 0});
  Roster()->PickAnimal();
  EXPECT_EQ(Roster()->GetPickedAnimal(), Animal(0));
  const AnimalSaveData d = StoredDocument();
  EXPECT_TRUE(d.animals[0].isPicked);
  EXPECT_FALSE(d.animals[2].isPicked);
}

TEST_F(RosterScene, AnimalsSavedOutsideTheFenceComeBackInside) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  LogCapture log;
  // Each coordinate is brought into -7.5 to 7.5 by itself: (30, -2) becomes (7.5, -2) and (-9,
  // -100) becomes (-7.5, -7.5). A NaN comes back as 0 while the y beside it is kept.
  StartWith(Doc({Rec(0, 0, {30, -2, 0}), Rec(1, 1, {-9, -100, 0}), Rec(2, 2, {nan, 1, 0}), Rec(3, 3, {7.5f, -7.5f, 0})}));
  EXPECT_EQ(Animal(0)->transform().position(), (Vector3{7.5f, -2, 0}));
  EXPECT_EQ(Animal(1)->transform().position(), (Vector3{-7.5f, -7.5f, 0}));
  EXPECT_EQ(Animal(2)->transform().position(), (Vector3{0, 1, 0}));
  EXPECT_EQ(Animal(3)->transform().position(), (Vector3{7.5f, -7.5f, 0}));  // the edge itself is reachable
  EXPECT_TRUE(log.Contains("Animal 0 was saved outside the fence at (30.00, -2.00, 0.00); it comes back at (7.50, -2.00, 0.00)"));
  EXPECT_FALSE(log.Contains("Animal 3 was saved outside"));
  // The records took over the corrected places, so a save stores those. Otherwise the same
  // correction would be needed on each start.
  Roster()->SaveToJSON();
  EXPECT_EQ(StoredDocument().animals[0].position, (Vector3{7.5f, -2, 0}));
}

TEST_F(RosterScene, ADropAtTheFenceStaysOnTheGround) {
  Frames(1);
  // From here the usual drop spot would be (7.6 + 1, 7.6 + 0.8 + 0.25) = (8.6, 8.65), beyond the
  // fence in both directions. It is limited to (7.5, 7.5), in the scene and in the record alike.
  CharacterAt({7.6f, 7.6f, 0});
  Roster()->SpawnAnimal(0);
  Roster()->DropAnimal();
  EXPECT_EQ(Animal(0)->transform().position(), (Vector3{7.5f, 7.5f, 0}));
  EXPECT_EQ(StoredDocument().animals[0].position, (Vector3{7.5f, 7.5f, 0}));
}

// ---- voices ----

class RosterVoices : public RosterScene {
 protected:
  // Writes a real, decodable file into the data folder and returns its full path: 4410 samples at
  // 44100 Hz, a tenth of a second in one channel.
  std::string VoiceFile(const std::string& name) {
    const std::string path = DataPath() + "/" + name;
    std::vector<float> tone(4410, 0.25f);
    EXPECT_TRUE(Files::WriteAtomic(path, WavEncode16(tone.data(), int(tone.size()), 1, 44100)));
    return path;
  }
};

TEST_F(RosterVoices, VoicesAreLoadedByTheirNameInTheDataFolder) {
  const std::string guid = Guid::NewGuid();
  std::string upper = guid;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  const std::string voice = VoiceFile("animal_" + guid + ".wav");
  // The file name decides: it has to be animal_, a lower-case id and .wav. Folders in front of it
  // are ignored, so a path from an old place is looked up in the current data folder. A proper
  // name whose file is gone is passed over without this warning, while a file that exists under
  // another kind of name is refused with it.
  struct Case {
    std::string what;
    std::string path;
    bool loads;
    bool warns;
  } cases[] = {
      {"a voice file", voice, true, false},
      {"a voice file that is gone", DataPath() + "/animal_" + Guid::NewGuid() + ".wav", false, false},
      {"no voice", "", false, false},
      {"the data folder's old place", "/old/home/.local/share/voicepets/animal_" + guid + ".wav", true, false},
      {"a relative path", "animal_" + guid + ".wav", true, false},
      {"outside the data folder", "/etc/passwd", false, true},
      {"upper-case id", VoiceFile("animal_" + upper + ".wav"), false, true},
      {"not an id", VoiceFile("animal_cat.wav"), false, true},
      {"another name", VoiceFile("recordedAudio.wav"), false, true},
      {"a long name", std::string(100000, 'x'), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    const std::string doc = Doc({Rec(0, 0, {3, 0, 0}, false, c.path)});
    StartWith(doc);
    auto* animal = Animal(0)->GetComponent<AnimalVoice>();
    // The clip is not there at once, so the test waits up to 120 frames and stops as soon as it
    // arrives. Cases that must not load use up all the frames, which gives a wrong load time to
    // show.
    for (int i = 0; i < 120 && !animal->voiceClip; ++i) Frames(1);
    EXPECT_EQ(bool(animal->voiceClip), c.loads);
    if (c.loads) {
      // Whatever folder the document named, the animal ends up with the full path in the current
      // data folder.
      EXPECT_EQ(animal->voicePath, voice);
    }
    EXPECT_EQ(log.Contains("Voice of Cat skipped: " + Fmt::Clip(c.path) + " is not a voice file"), c.warns);
    // Checked on all lines and not just the warning, since the last case has a path of 100,000
    // characters and any message could repeat it.
    for (const std::string& line : log.Texts()) EXPECT_LT(line.size(), 400u) << "stored values are cut in the log";
    Restart();
    Frames(1);
    // The animal's resolved path is not written back and a refused path is not erased, so the
    // stored text has to be the same, character for character, after another start.
    EXPECT_EQ(FlushedString("ANIMAL_JSON"), doc);  // the path stays in the document
  }
}

}  // namespace
