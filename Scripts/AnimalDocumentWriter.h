#pragma once
// The writing side of the animal document for a document that is saved on every change: it
// remembers the document it wrote last and where each record stands in the text, and on the
// next write rewrites only the records that differ from then, takes out a run of records gone
// from a list and adds the new ones, as edits of the text where it is kept. The text is byte for byte what WriteAnimalDocument gives.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/AnimalSaveData.h"

class AnimalDocumentWriter {
 public:
  // Where the text is kept: a string, or the store's entry.
  class Target {
   public:
    virtual ~Target() = default;
    virtual std::optional<size_t> Size() const = 0;  // nullopt: it holds no text
    virtual void Assign(std::string text) = 0;
    // False when the edit cannot be made (the text is then written whole).
    virtual bool Replace(size_t at, size_t count, std::string_view text) = 0;
  };
  // A plain string.
  class StringTarget final : public Target {
   public:
    std::string text;
    std::optional<size_t> Size() const override { return text.size(); }
    void Assign(std::string t) override { text = std::move(t); }
    bool Replace(size_t at, size_t count, std::string_view t) override;
  };
  // The store's string under key.
  class PrefsTarget final : public Target {
   public:
    explicit PrefsTarget(std::string key) : key_(std::move(key)) {}
    std::optional<size_t> Size() const override;
    void Assign(std::string text) override;
    bool Replace(size_t at, size_t count, std::string_view text) override;

   private:
    std::string key_;
  };

  // Brings the target's text up to date with doc.
  void Write(const AnimalSaveData& doc, Target& target);
  // Takes `text`, read from where it is kept, as the last text written for doc when it is the
  // text doc gives; the next write then edits it. Otherwise the next write writes it whole.
  // The comparison waits for that next write, so a restore does not write the document once
  // more only to compare it.
  void Adopt(const AnimalSaveData& doc, std::string text);
  // Forgets the last text: the next write writes everything.
  void Clear();

 private:
  struct Span {
    size_t at = 0, size = 0;  // a record's object in the text, without the comma before it
  };
  // Where each record of one list stands, in text order. Positions are kept from the start of
  // a block of records, so moving all records after an edit touches one block and then one
  // number per block.
  class Spans {
   public:
    void Clear();
    void Reserve(size_t n);
    size_t Size() const { return rel_.size(); }
    Span operator[](size_t i) const { return {base_[i / kBlock] + rel_[i].at, rel_[i].size}; }
    void Add(Span s);  // after the last
    void Resize(size_t i, size_t size) { rel_[i].size = size; }
    void MoveFrom(size_t i, long delta);  // record i and those after it move by delta
    void Erase(size_t i, size_t n, long delta);  // records i..i+n go, those after move by delta

   private:
    static constexpr size_t kBlock = 64;
    std::vector<Span> rel_;     // at: from where its block's first record stands
    std::vector<size_t> base_;  // where each block's first record stands
  };
  std::string WriteAll(const AnimalSaveData& doc);
  template <class Record>
  bool Rewrite(Target& target, Spans& spans, size_t i, const Record& r);
  // Takes the coins [first, first + n) of the last text out.
  bool RemoveCoins(Target& target, size_t first, size_t n);
  template <class Record>
  bool Append(Target& target, Spans& spans, size_t& close, const Record& r);
  // Records from `first` of `list` on, and all that stands after them, move by delta.
  void Shift(Spans& list, size_t first, long delta);

  AnimalSaveData last_;  // the document the target's text holds
  Spans animals_, coins_;
  size_t animalsClose_ = 0, coinsClose_ = 0;  // where the ']' of each list stands
  size_t size_ = 0;                           // the length of the text
  bool written_ = false;
  std::optional<std::string> adopted_;  // a text taken for last_, not yet compared
};
