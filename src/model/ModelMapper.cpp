/*
 * Turns one key of a parsed reply item into the text a model field holds. mappedField picks by
 * kind: a Text field keeps the scalar's description, and a Number field also normalises numeric
 * strings through numberFromText. Missing keys, null, objects and arrays give "". numberFromText
 * is also declared in ListReader.h, so the byte reader can give Number fields the same text.
 */
#include "src/model/ModelMapper.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "src/model/ListReader.h"

namespace velmor {

namespace {

// Only values that can be shown as plain text count; null, objects, arrays and a discarded value
// leave a field empty.
bool isScalar(const base::Value& v) {
  return !v.isNil() && !v.isObject() && !v.isArray() && !v.json().is_discarded();
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// The text of the number a numeric text stands for; other text is kept as it is so that nothing the
// server sent is lost (its integer value still reads the leading digits).
std::string numberFromText(const std::string& s) {
  // Empty or all-blank text is returned as it is; otherwise the blanks around it are dropped, so "
  // 07 " gives "7".
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return s;
  const auto last = s.find_last_not_of(" \t\r\n");
  std::string_view t(s.data() + first, last - first + 1);
  const bool negative = t.front() == '-';
  // A lone sign leaves unsignedPart empty: it fails allDigits, then the empty check below, and the
  // text is kept.
  std::string_view unsignedPart = (t.front() == '+' || negative) ? t.substr(1) : t;

  if (allDigits(unsignedPart)) {
    uint64_t magnitude = 0;
    auto [ptr, ec] =
        std::from_chars(unsignedPart.data(), unsignedPart.data() + unsignedPart.size(), magnitude);
    // Digits beyond the uint64 range make from_chars fail, and the text is kept as sent.
    if (ec != std::errc() || ptr != unsignedPart.data() + unsignedPart.size()) return s;  // too long: keep
    if (!negative) return std::to_string(magnitude);
    // "-9223372036854775808" still fits int64, while anything larger is kept as text; "-0" and
    // "-000" become "0".
    if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return s;
    if (magnitude == 0) return "0";
    return "-" + std::to_string(magnitude);
  }
  // Only digits, points, exponent letters and signs can form a decimal, so "1.5kg" is kept as it
  // is.
  if (unsignedPart.empty() || unsignedPart.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
    return s;
  double d = 0;
  auto [ptr, ec] = std::from_chars(unsignedPart.data(), unsignedPart.data() + unsignedPart.size(), d);
  if (ec != std::errc() || ptr != unsignedPart.data() + unsignedPart.size() || !std::isfinite(d)) return s;
  // The sign was stripped before parsing and is applied again here, so "-2.50" is parsed as 2.5
  // and gives the text of -2.5.
  return base::describe(base::Json(negative ? -d : d));
}

std::string valueAsSent(const base::Json& item, std::string_view key) {
  base::Value v = base::Value::at(item, key);
  return isScalar(v) ? v.description() : std::string();
}

std::string mappedText(const base::Json& item, std::string_view key) {
  return valueAsSent(item, key);
}

std::string mappedNumber(const base::Json& item, std::string_view key) {
  base::Value v = base::Value::at(item, key);
  if (!isScalar(v)) return "";
  if (v.isString()) return numberFromText(v.json().get_ref<const std::string&>());
  return v.description();
}

std::string mappedField(const base::Json& item, std::string_view key, FieldKind kind) {
  return kind == FieldKind::Number ? mappedNumber(item, key) : mappedText(item, key);
}

}  // namespace velmor
