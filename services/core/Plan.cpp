#include "services/core/Plan.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace services {

namespace {

bool ParseNumber(const std::string& s, double& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

bool ParseInt(const std::string& s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Whether every outcome of a subject's queue and default is well formed.
bool CheckSubject(const std::string& where, const nlohmann::json& subject, std::string* error) {
  auto check = [&](const nlohmann::json& v, const std::string& what) {
    std::string err;
    if (!v.is_string() || !ParseOutcome(v.get<std::string>(), &err)) {
      if (error) *error = where + "." + what + ": " + (v.is_string() ? err : "an outcome is a text");
      return false;
    }
    return true;
  };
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

// The online start-up ("online", subject "init") and the remote configuration ("remote-config",
// subject "fetch") know one setting besides their outcomes: "delay", seconds of at least 0.
bool CheckOnlineSections(const nlohmann::json& plan, std::string* error) {
  static const std::pair<const char*, const char*> kSections[] = {{"online", "init"}, {"remote-config", "fetch"}};
  for (const auto& [service, subject] : kSections) {
    auto section = plan.find(service);
    if (section == plan.end()) continue;
    for (const auto& [key, value] : section->items()) {
      const bool known = key == "queue" || key == "default" || key == "delay" || key == subject;
      if (!known) {
        if (error) *error = std::string(service) + "." + key + ": not a setting (queue, default, delay or " + subject + ")";
        return false;
      }
    }
    for (const nlohmann::json* where : {&*section, section->contains(subject) ? &(*section)[subject] : nullptr}) {
      if (!where || !where->is_object()) continue;
      auto delay = where->find("delay");
      if (delay != where->end() && !(delay->is_number() && delay->get<double>() >= 0)) {
        if (error) *error = std::string(service) + ": \"delay\" takes a number of seconds";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

std::optional<Outcome> ParseOutcome(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& what) -> std::optional<Outcome> {
    if (error) *error = "\"" + text + "\": " + what;
    return std::nullopt;
  };
  Outcome o;
  o.text = text;
  std::string word = text.substr(0, text.find(' '));
  std::string rest = word.size() < text.size() ? text.substr(word.size() + 1) : "";
  if (word == "fill") {
    o.kind = Outcome::Kind::Fill;
    if (!rest.empty() && (!ParseNumber(rest, o.delay) || o.delay < 0)) return fail("fill takes a number of seconds");
  } else if (word == "fail") {
    o.kind = Outcome::Kind::Fail;
    int code = 0;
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
    if (!ParseNumber(rest, o.late) || o.late < 0) return fail("late takes a number of seconds");
  } else {
    return fail("not fill, fail, empty, silent or late");
  }
  return o;
}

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
  if (!LoadText(ss.str(), &err)) {
    if (error) *error = path + ": " + err;
    return false;
  }
  return true;
}

bool Plan::LoadText(const std::string& text, std::string* error) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "not a JSON object";
    return false;
  }
  for (auto& [service, section] : j.items()) {
    if (!section.is_object()) {
      if (error) *error = service + ": a service's plan is an object";
      return false;
    }
    if (!CheckSubject(service, section, error)) return false;
    for (auto& [subject, entry] : section.items())
      if (entry.is_object() && !CheckSubject(service + "." + subject, entry, error)) return false;
  }
  if (!CheckOnlineSections(j, error)) return false;
  data_ = std::move(j);
  return true;
}

void Plan::Clear() { data_ = nlohmann::json::object(); }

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
      nlohmann::json first = q->front();
      q->erase(q->begin());
      if (first.is_string()) return ParseOutcome(first.get<std::string>());
    }
    if (auto d = entry.find("default"); d != entry.end() && d->is_string()) return ParseOutcome(d->get<std::string>());
    return std::nullopt;
  };
  for (const auto& s : subjects)
    if (nlohmann::json* entry = Subject(service, s, false))
      if (auto o = take(*entry)) return *o;
  if (nlohmann::json* section = Subject(service, "", false))
    if (auto o = take(*section)) return *o;
  Outcome fill;
  fill.text = "fill";
  return fill;
}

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
    if (entry != section->end() && entry->is_object())
      if (auto v = entry->find(key); v != entry->end()) return &*v;
  }
  if (auto v = section->find(key); v != section->end() && !v->is_object()) return &*v;
  return nullptr;
}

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
  if (service.empty() || (slash != std::string::npos && subject.empty())) return "\"" + target + "\" is not SERVICE or SERVICE/SUBJECT";
  if (action == "queue" || action == "default") {
    if (args.empty() || (action == "default" && args.size() != 1)) return action + " needs " + (action == "queue" ? "outcomes" : "one outcome");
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
    if (nlohmann::json* entry = Subject(service, subject, false)) entry->erase("queue");
    return {};
  }
  if (action == "set") {
    if (args.size() != 2 || args[0].empty()) return "set needs a KEY and a VALUE";
    if (args[0] == "queue" || args[0] == "default") return "outcomes are set with queue and default";
    nlohmann::json value = nlohmann::json::parse(args[1], nullptr, false);
    if (value.is_discarded()) value = args[1];
    (*Subject(service, subject, true))[args[0]] = value;
    return {};
  }
  for (auto& h : handlers_)
    if (h.first == service) return h.second(subject, action, args);
  return "\"" + service + "\" has no action \"" + action + "\"";
}

}  // namespace services
