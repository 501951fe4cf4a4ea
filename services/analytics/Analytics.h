#pragma once
// Stand-in for the analytics SDK: each event is one JSON object a line appended to
// "analytics.jsonl" in the data folder, {"event":NAME,"params":{...}} with the parameters in
// the order given, and one "[analytics] ..." log line. A write that fails is logged and loses
// nothing else; a parameter that is not a finite number cannot be written and is refused.
#include <string>
#include <variant>
#include <vector>

namespace analytics {

struct Parameter {
  std::string name;
  std::variant<std::string, double> value;
};

// True when the line was written.
bool LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
const std::vector<std::string>& calls();
void Reset();  // forgets the record

}  // namespace analytics
