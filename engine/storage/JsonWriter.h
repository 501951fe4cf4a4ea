#pragma once
// Writes compact JSON straight into a string, for large saved records: byte for byte what
// JsonDump gives for the same values (floats as JsonFloat makes them), without building a tree.
//
//   JsonWriter w;
//   w.BeginObject(); w.Key("x"); w.Float(1.5f); w.EndObject();   // {"x":1.5}
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
 public:
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(std::string_view key);
  void Int(long long v);
  void Float(float v);  // shortest form that reads back as the same 32-bit float
  void Bool(bool v);
  void String(std::string_view s);

  void Reserve(size_t bytes) { out_.reserve(bytes); }
  const std::string& text() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  void Open(char c);
  void Close(char c);
  void BeforeValue();
  void WriteString(std::string_view s);
  std::string out_;
  std::vector<bool> hasItems_;  // per open object or array
  bool afterKey_ = false;
};
