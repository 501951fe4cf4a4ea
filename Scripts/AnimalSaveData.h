#pragma once
// The animal document: every animal the player owns and every coin the animals dropped that is
// still to be collected, saved as one JSON text under "ANIMAL_JSON" by the roster
// (AnimalPrefabController). A collected coin's record is left out; older builds kept it, marked
// "collected":true, and restore the same coins from a document without it.
//
// Stored form: compact JSON, members in the order of the fields below, floats in their shortest
// 32-bit form. {"animals":[{"id":0,"prefabIndex":2,"position":{"x":1.0,"y":0.25,"z":0.0},
// "isPicked":false,"voicePath":"","uniqueID":""}],"coins":[{"coinId":-5,"position":{...},
// "timer":0.0,"collected":false}]}. A document without "coins" reads with no coin list (absent,
// not empty); the next save writes the list again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

// One owned animal; its index in the document is its id.
struct AnimalData {
  int id = 0;
  int prefabIndex = 0;    // which animal template
  Vector3 position{};     // where it was created, last dropped or last kicked to
  bool isPicked = false;  // carried by the character
  std::string voicePath;  // its recorded voice file; "" until one is confirmed
  std::string uniqueID;   // carried in the stored text; nothing uses it
  bool operator==(const AnimalData&) const = default;
};

// One dropped coin.
struct CoinPopupData {
  int coinId = 0;         // drawn at the drop; the coin's object carries the same id
  Vector3 position{};     // where the coin comes to rest
  float timer = 0;        // carried in the stored text; nothing uses it
  bool collected = false;  // written false: a collected coin has no record (see above)
  bool operator==(const CoinPopupData&) const = default;
};

struct AnimalSaveData {
  std::vector<AnimalData> animals;
  std::optional<std::vector<CoinPopupData>> coins = std::vector<CoinPopupData>{};
  bool operator==(const AnimalSaveData&) const = default;
};

// The stored text of a document (written by AnimalDocumentWriter).
std::string WriteAnimalDocument(const AnimalSaveData& doc);
// Reads a stored text, each record on its own. Text that is empty, not JSON, not an object or
// without an "animals" list is unreadable: false, `error` says why and `doc` is left as it was.
// Otherwise true: missing members take the record's defaults, a member of the wrong form takes
// its default too, a record that is not an object is left out (the records after it move up, and
// their ids with them) and a "coins" member that is not a list reads as an empty list; each of
// these is one line in `dropped`. Depth counts per record: a value nested deeper than a record
// can hold (its position is the one level below it) is of the wrong form where it stands, and a
// member of no known name that holds one is left out with a line of its own; members of no known
// name are otherwise passed over. No depth of nesting exhausts the stack.
bool ReadAnimalDocument(std::string_view text, AnimalSaveData& doc, std::string* error = nullptr,
                        std::vector<std::string>* dropped = nullptr);
