#pragma once
// A JSON value as the screens read it: "%@" text, integer and double values, with an explicit
// "absent" state for a missing key. Integers never pass through a double.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace base {

using Json = nlohmann::json;

class Value {
 public:
  Value() = default;  // absent
  Value(Json j) : json_(std::move(j)), present_(true) {}
  Value(const char* s) : json_(s), present_(true) {}
  Value(std::string s) : json_(std::move(s)), present_(true) {}

  // The value under `key` of an object; absent when `container` is not an object or lacks the key.
  static Value at(const Json& container, std::string_view key);

  bool isAbsent() const { return !present_; }
  bool isNull() const { return present_ && json_.is_null(); }
  // Absent or JSON null.
  bool isNil() const { return !present_ || json_.is_null(); }
  bool isString() const { return present_ && json_.is_string(); }
  bool isNumber() const { return present_ && json_.is_number(); }
  bool isObject() const { return present_ && json_.is_object(); }
  bool isArray() const { return present_ && json_.is_array(); }

  // "%@": integers without a decimal point, text unchanged, true/false as 1/0, null as "<null>",
  // absent as "(null)".
  std::string description() const;
  // integerValue: numbers truncated, booleans 1/0, text by its leading (optionally signed) digits,
  // anything else 0.
  int64_t integerValue() const;
  // Text for a field that should be text: "" for absent, null, objects and arrays; else "%@".
  std::string text() const;

  const Json& json() const& { return json_; }
  // A temporary Value hands its JSON over, so `for (auto& x : Value::at(o, k).json())` stays valid.
  Json json() && { return std::move(json_); }

 private:
  Json json_;
  bool present_ = false;
};

// Shorthands for reading a reply.
inline Value valueAt(const Json& obj, std::string_view key) { return Value::at(obj, key); }
std::string describe(const Json& j);
// Leading-digits integer of a text, as a phone platform's integerValue reads it.
int64_t integerValueOfText(std::string_view s);
double doubleValueOfText(std::string_view s);
// Parses bytes as JSON; a parse failure gives a discarded value (never throws).
Json parseJson(std::string_view bytes);

}  // namespace base
