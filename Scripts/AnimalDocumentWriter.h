#pragma once
// The writing side of the animal document for a document that is saved on every change: it
// keeps the text it wrote last and, on the next write, rewrites only the records that differ
// from what it wrote then and adds the new ones. The text is byte for byte what
// WriteAnimalDocument gives for the same document.
#include <cstddef>
#include <string>
#include <vector>

#include "Scripts/AnimalSaveData.h"

class AnimalDocumentWriter {
 public:
  // The stored text of doc; valid until the next call.
  const std::string& Write(const AnimalSaveData& doc);
  // Forgets the last text: the next write writes everything.
  void Clear();

 private:
  struct Span {
    size_t at = 0, size = 0;  // a record's object in text_, without the comma before it
  };
  void WriteAll(const AnimalSaveData& doc);
  template <class Record>
  void Rewrite(std::vector<Span>& spans, size_t i, const Record& r);
  template <class Record>
  void Append(std::vector<Span>& spans, size_t& close, const Record& r);
  void Shift(size_t from, long delta);  // every position at or after `from` moves by delta

  std::string text_;
  AnimalSaveData last_;  // the document text_ holds
  std::vector<Span> animals_, coins_;
  size_t animalsClose_ = 0, coinsClose_ = 0;  // where the ']' of each list stands
  bool written_ = false;
};
