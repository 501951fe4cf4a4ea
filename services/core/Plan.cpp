/*
 * Validates a scripted plan of JSON against a table of rules, then hands out its outcomes and
 * settings. A load goes from LoadFile through LoadText to CheckSection for every service, and the
 * held JSON is replaced once all of them pass. Next uses up queue entries in that same JSON, while
 * Setting and the typed getters just read it. Command applies the same setting, subject and
 * outcome checks before it edits the JSON in place. Ad unit ids are consulted while checking, so
 * SetAdUnits has to come before a load for that load to be held to them.
 */
#include "services/core/Plan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace services {

namespace {

// The whole text must be the number: "0.5s" stops the parse before the end and is refused, as is a
// leading space or plus sign. from_chars also reads "inf" and "nan", which the isfinite test turns
// away. `out` may have been written even when this returns false.
bool ParseNumber(const std::string& s, double& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Decimal digits with an optional minus, so "-1000" passes while "+5", "2.5" and a value beyond
// the range of int do not.
bool ParseInt(const std::string& s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Whether every outcome of a subject's queue and default is well formed.
bool CheckSubject(const std::string& where, const nlohmann::json& subject, std::string* error) {
  auto check = [&](const nlohmann::json& v, const std::string& what) {
    std::string err;
    // The is_string test comes first because get<std::string> throws on any other JSON type.
    if (!v.is_string() || !ParseOutcome(v.get<std::string>(), &err)) {
      if (error) *error = where + "." + what + ": " + (v.is_string() ? err : "an outcome is a text");
      return false;
    }
    return true;
  };
  // Both keys are optional, and an empty queue is valid: it passes here and Next then goes on to
  // the default.
  if (auto q = subject.find("queue"); q != subject.end()) {
    if (!q->is_array()) {
      if (error) *error = where + ".queue: a list of outcomes is needed";
      return false;
    }
    for (const auto& v : *q)
      if (!check(v, "queue")) return false;
  }
  if (auto d = subject.find("default"); d != subject.end() && !check(*d, "default")) return false;
  return true;
}

// What a setting's value must be.
enum class Takes {
  Seconds,         // a number, 0 or more
  PositiveSeconds, // a number above 0
  Number,
  NumberOrText,    // a number, or a text that reads as one ("nan" and "inf" script one that is not finite)
  Text,
  Flag,
  List,
  Adapters,        // the second network's adapters
};

// FindSetting returns the first row with a matching key, so a key gets one row per service and
// `only` narrows where it may stand.
struct SettingRule {
  const char* key;
  Takes takes;
  const char* only = nullptr;  // nullptr: anywhere in the service; "": the service's own; else that subject too
};

// A service's section: its settings, its subjects (formats and operations), and whether any
// other subject holding an object is an ad unit's own plan.
struct ServiceRule {
  const char* name;
  std::vector<const char*> subjects;
  std::vector<SettingRule> settings;
  bool adUnits;
};

// Built on the first call and constant from then on, so the pointers that FindService and
// FindSetting return stay valid for the rest of the run. A new setting or subject must be added
// here before a plan or a command may use it.
const std::vector<ServiceRule>& Rules() {
  static const std::vector<ServiceRule> rules = {
      {"mediation",
       {"init", "interstitial", "rewarded", "appopen", "banner", "mrec"},
       {{"delay", Takes::Seconds},
        {"revenue", Takes::NumberOrText},
        {"network", Takes::Text},
        {"rewardTime", Takes::PositiveSeconds},
        {"autoClose", Takes::Seconds},
        {"refresh", Takes::Seconds}},
       true},
      {"admob",
       {"init", "interstitial", "appopen", "banner"},
       {{"delay", Takes::Seconds},
        {"adapters", Takes::Adapters, "init"},
        {"revenue", Takes::Number},
        {"currency", Takes::Text},
        {"autoClose", Takes::Seconds}},
       true},
      {"consent",
       {"update", "load", "show"},
       {{"delay", Takes::Seconds},
        {"geography", Takes::Text, ""},
        {"formAvailable", Takes::Flag, ""},
        {"debugGeography", Takes::Text, ""},
        {"testDeviceHashedIds", Takes::List, ""}},
       false},
      {"online", {"init"}, {{"delay", Takes::Seconds}}, false},
      {"remote-config", {"fetch"}, {{"delay", Takes::Seconds}}, false},
  };
  return rules;
}

const ServiceRule* FindService(const std::string& name) {
  for (const ServiceRule& r : Rules())
    if (name == r.name) return &r;
  return nullptr;
}

// Renders a refused value for a message. Invalid UTF-8 is replaced, since dump would otherwise
// throw while an error is being reported.
std::string Shown(const nlohmann::json& v) {
  return Fmt::Clip(v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 80);
}

// One name gives "a", two give "a or b", three give "a, b or c"; an empty list gives an empty
// text.
std::string Listed(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return out;
}

const char* Expected(Takes t) {
  switch (t) {
    case Takes::Seconds: return "a number of seconds (0 or more)";
    case Takes::PositiveSeconds: return "a number of seconds above 0";
    case Takes::Number: return "a number";
    case Takes::NumberOrText: return "a number, or a text that reads as one (\"nan\", \"inf\")";
    case Takes::Text: return "a text";
    case Takes::Flag: return "true or false";
    case Takes::List: return "a list";
    case Takes::Adapters:
      return "a list of adapters, each an object of \"name\" (a text) and, if given, \"state\" (0 or 1) and "
             "\"description\" (a text)";
  }
  return "?";
}

// strtod is used here rather than ParseNumber because "nan" and "inf" must pass. The end test
// demands that the whole text was read, so "1x" is refused.
bool NumberText(const std::string& s) {
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

// Any key besides the three known ones makes the adapter invalid. "state" must be a JSON integer,
// so 1.0 is refused although it equals 1.
bool Adapter(const nlohmann::json& a) {
  if (!a.is_object() || !a.contains("name")) return false;
  for (const auto& [key, v] : a.items()) {
    const bool ok = key == "state" ? v.is_number_integer() && (v == 0 || v == 1)
                    : key == "name" || key == "description" ? v.is_string()
                                                            : false;
    if (!ok) return false;
  }
  return true;
}

// Each numeric case tests the type before it reads the value, because get<double> throws on a text
// or a list. An empty list of adapters fits, as all_of holds for no elements.
bool Fits(Takes t, const nlohmann::json& v) {
  switch (t) {
    case Takes::Seconds: return v.is_number() && v.get<double>() >= 0;
    case Takes::PositiveSeconds: return v.is_number() && v.get<double>() > 0;
    case Takes::Number: return v.is_number();
    case Takes::NumberOrText: return v.is_number() || (v.is_string() && NumberText(v.get<std::string>()));
    case Takes::Text: return v.is_string();
    case Takes::Flag: return v.is_boolean();
    case Takes::List: return v.is_array();
    case Takes::Adapters: return v.is_array() && std::all_of(v.begin(), v.end(), Adapter);
  }
  return false;
}

// Where in a plan a key sits, for messages: "mediation.rewarded.rewardTime".
std::string Path(const std::string& service, const std::string& subject, const std::string& key) {
  // An empty subject stands for the service itself and drops the middle part: "mediation.delay"
  // against "mediation.rewarded.delay".
  return service + (subject.empty() ? "" : "." + subject) + "." + key;
}

using Units = std::vector<std::string>;  // the game's ad units of a service; empty: not known

// Looks at the key alone; whether the setting may stand on a given subject (`only`) is for
// CheckSetting to decide.
const SettingRule* FindSetting(const ServiceRule& rule, const std::string& key) {
  for (const SettingRule& s : rule.settings)
    if (key == s.key) return &s;
  return nullptr;
}

bool IsFormat(const ServiceRule& rule, const std::string& subject) {
  for (const char* s : rule.subjects)
    if (subject == s) return true;
  return false;
}

// A subject of the service other than its formats and operations: an ad unit of the game, or,
// while those are not known, any id.
bool IsAdUnit(const ServiceRule& rule, const std::string& subject, const Units& units) {
  // Names of settings are excluded so that an object under "delay" is reported as a bad value for
  // that setting instead of passing as an ad unit called "delay".
  return rule.adUnits && !IsFormat(rule, subject) && !FindSetting(rule, subject) &&
         (units.empty() || std::find(units.begin(), units.end(), subject) != units.end());
}

std::string NotAService(const std::string& name) {
  std::vector<std::string> names;
  for (const ServiceRule& r : Rules()) names.push_back(r.name);
  return "\"" + name + "\" is not a service (" + Listed(names) + ")";
}

// What a key of the service's own section (subject "") or of a subject may be.
std::string Unknown(const ServiceRule& rule, const std::string& subject, const std::string& key, const Units& units) {
  std::vector<std::string> settings{"queue", "default"};
  // Must list what CheckSetting accepts. For admob, "adapters" is offered on the service and on
  // "init" but not on "banner"; for consent, "geography" is offered on the service alone.
  for (const SettingRule& s : rule.settings)
    if (!s.only || subject.empty() || subject == s.only) settings.push_back(s.key);
  std::string text = Path(rule.name, subject, key) + ": not a setting (" + Listed(settings) + ")";
  // Subjects do not nest, so the list of subjects is added just for a key of the service's own
  // section.
  if (!subject.empty()) return text;
  std::vector<std::string> subjects(rule.subjects.begin(), rule.subjects.end());
  if (rule.adUnits && units.empty()) {
    subjects.push_back("an ad unit's id holding an object");
  } else if (rule.adUnits) {
    std::string ids;
    for (const auto& u : units) ids += (ids.empty() ? "" : ", ") + u;
    subjects.push_back("an ad unit of the game (" + ids + ")");
  }
  return text + " nor a subject (" + Listed(subjects) + ")";
}

// A setting `key` = `value` of the service's own section (subject "") or of one of its subjects.
std::string CheckSetting(const ServiceRule& rule, const std::string& subject, const std::string& key,
                         const nlohmann::json& value, const Units& units) {
  const SettingRule* s = FindSetting(rule, key);
  // A null `only` allows the setting everywhere. Otherwise it is allowed on the service's own
  // section and on the named subject; an empty `only` matches no subject, which leaves the section
  // alone.
  if (!s || (s->only && !subject.empty() && subject != s->only)) return Unknown(rule, subject, key, units);
  if (Fits(s->takes, value)) return {};
  std::string where = Path(rule.name, subject, key);
  const nlohmann::json* shown = &value;
  if (s->takes == Takes::Adapters && value.is_array()) {  // the first adapter that is wrong
    // An element is certain to be found: Fits has just failed on a list, so at least one adapter
    // is wrong. With a good adapter followed by a bad one, the path becomes "admob.adapters[1]"
    // and the message shows that adapter instead of the whole list.
    auto bad = std::find_if_not(value.begin(), value.end(), Adapter);
    where += "[" + std::to_string(bad - value.begin()) + "]";
    shown = &*bad;
  }
  return std::string(rule.name) + ": \"" + key + "\" takes " + Expected(s->takes) + ", not " + Shown(*shown) + " (" +
         where + ")";
}

// A subject's own plan: an object of its outcomes and settings.
std::string CheckEntry(const ServiceRule& rule, const std::string& subject, const nlohmann::json& entry,
                       const Units& units) {
  if (!entry.is_object())
    return Path(rule.name, "", subject) + ": a subject's plan is an object of its queue, default and settings, not " +
           Shown(entry);
  std::string error;
  // Outcomes are checked first, which is why the loop below can pass over "queue" and "default".
  if (!CheckSubject(std::string(rule.name) + "." + subject, entry, &error)) return error;
  for (const auto& [key, value] : entry.items())
    if (key != "queue" && key != "default")
      if (std::string e = CheckSetting(rule, subject, key, value, units); !e.empty()) return e;
  return {};
}

std::string CheckSection(const std::string& service, const nlohmann::json& section, const Units& units) {
  const ServiceRule* rule = FindService(service);
  if (!rule) return NotAService(service);
  if (!section.is_object()) return service + ": a service's plan is an object";
  std::string error;
  if (!CheckSubject(service, section, &error)) return error;
  // Stops at the first mistake. nlohmann::json keeps object keys sorted, so that is the first by
  // name, not by position in the file.
  for (const auto& [key, value] : section.items()) {
    if (key == "queue" || key == "default") continue;
    std::string e;
    // The order of the tests decides the message. A known setting is judged by its value, and a
    // format goes to CheckEntry even when it holds no object, so the reply says that an object is
    // needed. Other keys must hold an object and pass as an ad unit, or they are reported as
    // unknown.
    if (FindSetting(*rule, key))
      e = CheckSetting(*rule, "", key, value, units);
    else if (IsFormat(*rule, key) || (value.is_object() && IsAdUnit(*rule, key, units)))
      e = CheckEntry(*rule, key, value, units);
    else
      e = Unknown(*rule, "", key, units);
    if (!e.empty()) return e;
  }
  return {};
}

}  // namespace

// Splits at the first space: "fill 0.5" gives the word "fill" and the rest "0.5". A second space
// stays in the rest, so "fill  1" is refused by ParseNumber.
std::optional<Outcome> ParseOutcome(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& what) -> std::optional<Outcome> {
    if (error) *error = "\"" + text + "\": " + what;
    return std::nullopt;
  };
  Outcome o;
  o.text = text;
  std::string word = text.substr(0, text.find(' '));
  // The size test matters when there is no space: substr from one past the end would throw.
  std::string rest = word.size() < text.size() ? text.substr(word.size() + 1) : "";
  if (word == "fill") {
    o.kind = Outcome::Kind::Fill;
    // A bare "fill" leaves the delay at -1, which tells FillDelay to look at the plan's "delay". A
    // negative number is refused because it would read as that same "not given".
    if (!rest.empty() && (!ParseNumber(rest, o.delay) || o.delay < 0)) return fail("fill takes a number of seconds");
  } else if (word == "fail") {
    o.kind = Outcome::Kind::Fail;
    int code = 0;
    // Two characters are the minimum, since a lone quote is both front and back and would make
    // size() - 2 wrap around. What lies between the quotes is taken as it stands, without
    // unescaping, and `code` stays unset.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
      o.message = rest.substr(1, rest.size() - 2);
    } else if (ParseInt(rest, code)) {
      o.code = code;
    } else {
      return fail("fail takes an error code or a \"message\"");
    }
  } else if (word == "empty" || word == "silent") {
    o.kind = word == "empty" ? Outcome::Kind::Empty : Outcome::Kind::Silent;
    if (!rest.empty()) return fail(word + " takes nothing");
  } else if (word == "late") {
    o.kind = Outcome::Kind::Late;
    // Unlike "fill", the seconds are required: ParseNumber refuses an empty text.
    if (!ParseNumber(rest, o.late) || o.late < 0) return fail("late takes a number of seconds");
  } else {
    return fail("not fill, fail, empty, silent or late");
  }
  return o;
}

// One plan shared by the whole process, made on first use. Its members take no lock, and Next
// changes the plan, so calls must not overlap across threads.
Plan& Plan::Get() {
  static Plan plan;
  return plan;
}

bool Plan::LoadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string err;
  // The local `err` lets the path be put in front of the reason, and lets `error` be null.
  if (!LoadText(ss.str(), &err)) {
    if (error) *error = path + ": " + err;
    return false;
  }
  return true;
}

bool Plan::LoadText(const std::string& text, std::string* error) {
  // With exceptions turned off, malformed text comes back as a discarded value, which is tested
  // below.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "not a JSON object";
    return false;
  }
  // Every section is checked before data_ is touched, so one bad service leaves the earlier plan
  // whole, including what remains of its queues.
  for (const auto& [service, section] : j.items()) {
    if (std::string e = CheckSection(service, section, UnitsOf(service)); !e.empty()) {
      if (error) *error = e;
      return false;
    }
  }
  data_ = std::move(j);
  return true;
}

// Affects later loads and commands; a plan already held is not checked again. An empty list
// removes the entry, so UnitsOf gives an empty list and any id is accepted.
void Plan::SetAdUnits(const std::string& service, std::vector<std::string> units) {
  if (units.empty())
    units_.erase(service);
  else
    units_[service] = std::move(units);
}

const std::vector<std::string>& Plan::UnitsOf(const std::string& service) const {
  // Gives the reference something to refer to for an unknown service, without adding an entry to
  // units_.
  static const std::vector<std::string> none;
  auto it = units_.find(service);
  return it == units_.end() ? none : it->second;
}

// Leaves the ad units and registered handlers in place. data_ must remain an object, because
// Subject indexes it by key.
void Plan::Clear() { data_ = nlohmann::json::object(); }

// Finds the section (empty subject) or a subject's entry in it. The pointer leads into data_ and
// must not be kept across a change to the plan. Without `create` nothing is added and an absent
// entry gives nullptr; with it, a missing or non-object entry becomes an empty object.
nlohmann::json* Plan::Subject(const std::string& service, const std::string& subject, bool create) {
  if (!data_.contains(service)) {
    if (!create) return nullptr;
    data_[service] = nlohmann::json::object();
  }
  nlohmann::json& section = data_[service];
  if (subject.empty()) return &section;
  auto it = section.find(subject);
  if (it == section.end() || !it->is_object()) {
    if (!create) return nullptr;
    section[subject] = nlohmann::json::object();
    return &section[subject];
  }
  return &*it;
}

Outcome Plan::Next(const std::string& service, const std::vector<std::string>& subjects) {
  auto take = [](nlohmann::json& entry) -> std::optional<Outcome> {
    if (auto q = entry.find("queue"); q != entry.end() && q->is_array() && !q->empty()) {
      // Copied before the erase, which destroys the element that front() refers to.
      nlohmann::json first = q->front();
      q->erase(q->begin());
      if (first.is_string()) return ParseOutcome(first.get<std::string>());
    }
    if (auto d = entry.find("default"); d != entry.end() && d->is_string()) return ParseOutcome(d->get<std::string>());
    return std::nullopt;
  };
  // The order of `subjects` is the priority, and the first one to yield an outcome wins: the
  // default of an earlier subject beats the queue of a later one. With the queue ["fail 204",
  // "fill 0.5"] and the default "empty", three calls give the failure, the fill, then "empty" from
  // there on.
  for (const auto& s : subjects)
    if (nlohmann::json* entry = Subject(service, s, false))
      if (auto o = take(*entry)) return *o;
  // The service's own queue is used up here too, ahead of its default, and it is shared by all
  // subjects that yielded nothing themselves.
  if (nlohmann::json* section = Subject(service, "", false))
    if (auto o = take(*section)) return *o;
  Outcome fill;
  fill.text = "fill";
  return fill;
}

// "fill 0" is a delay that was given and returns 0. A plain "fill" under "delay": 2 returns 2, and
// with no usable "delay" it returns 1.
double Plan::FillDelay(const std::string& service, const std::vector<std::string>& subjects, const Outcome& o) const {
  if (o.delay >= 0) return o.delay;
  double d = Number(service, subjects, "delay", 1.0);
  return d >= 0 ? d : 1.0;
}

const nlohmann::json* Plan::Setting(const std::string& service, const std::vector<std::string>& subjects,
                                    const std::string& key) const {
  auto section = data_.find(service);
  if (section == data_.end() || !section->is_object()) return nullptr;
  for (const auto& s : subjects) {
    auto entry = section->find(s);
    // The first subject that has the key ends the search, whatever the type of its value; the
    // typed getters then give their fallback instead of trying the next subject.
    if (entry != section->end() && entry->is_object())
      if (auto v = entry->find(key); v != entry->end()) return &*v;
  }
  // Objects are passed over because a section keeps its subjects beside its settings, and a
  // subject's plan must not be returned as a setting of the same name.
  if (auto v = section->find(key); v != section->end() && !v->is_object()) return &*v;
  return nullptr;
}

// No conversion is made: a "revenue" written as the text "nan" gives the fallback here and is read
// through Text instead.
double Plan::Number(const std::string& service, const std::vector<std::string>& subjects, const std::string& key,
                    double fallback) const {
  const nlohmann::json* v = Setting(service, subjects, key);
  return v && v->is_number() ? v->get<double>() : fallback;
}

std::string Plan::Text(const std::string& service, const std::vector<std::string>& subjects, const std::string& key,
                       const std::string& fallback) const {
  const nlohmann::json* v = Setting(service, subjects, key);
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

bool Plan::Flag(const std::string& service, const std::vector<std::string>& subjects, const std::string& key,
                bool fallback) const {
  const nlohmann::json* v = Setting(service, subjects, key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

// One handler per service; registering again replaces the earlier one.
void Plan::RegisterActions(const std::string& service, ActionHandler handler) {
  for (auto& h : handlers_)
    if (h.first == service) {
      h.second = handler;
      return;
    }
  handlers_.emplace_back(service, handler);
}

std::string Plan::Command(const std::string& target, const std::string& action, const std::vector<std::string>& args) {
  const size_t slash = target.find('/');
  const std::string service = target.substr(0, slash);
  const std::string subject = slash == std::string::npos ? "" : target.substr(slash + 1);
  // A trailing slash is refused because an empty subject means the service itself, and
  // "mediation/" would otherwise change the whole service. The split is at the first slash, so a
  // subject may contain further ones.
  if (service.empty() || (slash != std::string::npos && subject.empty())) return "\"" + target + "\" is not SERVICE or SERVICE/SUBJECT";
  const ServiceRule* rule = FindService(service);
  if (!rule) return NotAService(service);
  const std::vector<std::string>& units = UnitsOf(service);
  if (!subject.empty() && !IsFormat(*rule, subject) && !IsAdUnit(*rule, subject, units))
    return Unknown(*rule, "", subject, units);
  if (action == "queue" || action == "default") {
    if (args.empty() || (action == "default" && args.size() != 1)) return action + " needs " + (action == "queue" ? "outcomes" : "one outcome");
    // All outcomes are checked before any is stored, so a bad one in the middle leaves the queue
    // as it was.
    for (const auto& a : args) {
      std::string err;
      if (!ParseOutcome(a, &err)) return err;
    }
    nlohmann::json& entry = *Subject(service, subject, true);
    if (action == "default") {
      entry["default"] = args[0];
    } else {
      if (!entry.contains("queue") || !entry["queue"].is_array()) entry["queue"] = nlohmann::json::array();
      for (const auto& a : args) entry["queue"].push_back(a);
    }
    return {};
  }
  if (action == "clear") {
    if (!args.empty()) return "clear takes nothing";
    // Removes the queue but keeps the default and the settings. A subject with no entry counts as
    // already clear.
    if (nlohmann::json* entry = Subject(service, subject, false)) entry->erase("queue");
    return {};
  }
  if (action == "set") {
    if (args.size() != 2 || args[0].empty()) return "set needs a KEY and a VALUE";
    // CheckSetting would refuse these as well, but with a message that lists them among the valid
    // settings.
    if (args[0] == "queue" || args[0] == "default") return "outcomes are set with queue and default";
    nlohmann::json value = nlohmann::json::parse(args[1], nullptr, false);
    // `2` becomes a number and `true` a flag, while a bare word such as `nan` is not JSON and is
    // kept as text. A text made of digits therefore has to be given with its JSON quotes.
    if (value.is_discarded()) value = args[1];
    // Checked before Subject may create the entry, so a refused value leaves no empty subject
    // behind.
    if (std::string e = CheckSetting(*rule, subject, args[0], value, units); !e.empty()) return e;
    (*Subject(service, subject, true))[args[0]] = value;
    return {};
  }
  // Reached after the built-in actions, so a handler cannot take over "queue", "default", "clear"
  // or "set". The target has been checked by then, and the subject is empty when the command names
  // just the service.
  for (auto& h : handlers_)
    if (h.first == service) return h.second(subject, action, args);
  return "\"" + service + "\" has no action \"" + action + "\"";
}

}  // namespace services
