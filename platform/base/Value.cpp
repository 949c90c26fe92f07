/*
 * Wraps nlohmann JSON for reading replies. at() marks a missing key as absent. describe() and
 * formatDouble turn any JSON into the "%@" text that description() and text() return.
 * integerValue() and the text readers turn numbers, booleans and digit strings into integers or
 * doubles, saturating instead of overflowing. parseJson never throws, so a bad reply reaches these
 * readers as a discarded value, which text() treats as empty.
 */
#include "platform/base/Value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace base {

Value Value::at(const Json& container, std::string_view key) {
  // The result is an absent Value, not JSON null, so callers can tell a missing key from a null
  // one with isAbsent().
  if (!container.is_object()) return {};
  auto it = container.find(key);
  if (it == container.end()) return {};
  return Value(*it);
}

namespace {
std::string formatDouble(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  // Whole values below 1e15 print with no decimal point, so 3.0 gives "3". Other values take
  // to_chars' shortest round-trip form, so 2.5 gives "2.5".
  if (d == std::floor(d) && std::fabs(d) < 1e15) {
    return std::to_string(static_cast<int64_t>(d));
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}
}  // namespace

std::string describe(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "<null>";
    case Json::value_t::boolean:
      return j.get<bool>() ? "1" : "0";
    case Json::value_t::number_integer:
      return std::to_string(j.get<int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(j.get<uint64_t>());
    case Json::value_t::number_float:
      return formatDouble(j.get<double>());
    case Json::value_t::string:
      return j.get_ref<const std::string&>();
    default:
      // Strings inside may hold any bytes; dump would throw on invalid UTF-8.
      return j.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

std::string Value::description() const {
  if (!present_) return "(null)";
  return describe(json_);
}

std::string Value::text() const {
  if (!present_ || json_.is_null() || json_.is_object() || json_.is_array() || json_.is_discarded()) return "";
  return describe(json_);
}

int64_t integerValueOfText(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  int64_t v = 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    int d = s[i] - '0';
    // Saturates before v * 10 + d could pass the int64 maximum, and the sign only picks which end,
    // so "-99999999999999999999" gives the minimum. Reading stops at the first non-digit: "12ab"
    // gives 12 and "abc" gives 0.
    if (v > (kMax - d) / 10) return neg ? std::numeric_limits<int64_t>::min() : kMax;
    v = v * 10 + d;
  }
  return neg ? -v : v;
}

double doubleValueOfText(std::string_view s) {
  // Whole numbers (most numbers sent as text), read without a copy: up to 15 digits, exactly what
  // strtod makes of them.
  if (!s.empty() && s.size() <= 15) {
    int64_t whole = 0;
    bool digits = true;
    for (char c : s) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      whole = whole * 10 + (c - '0');
    }
    // At most 15 digits stays below 2^53, so this sum converts to double exactly.
    if (digits) return static_cast<double>(whole);
  }
  // strtod needs a terminated string, hence the copy. Reading no digits, or getting an infinite
  // result such as "1e400", gives 0.
  std::string tmp(s);
  char* end = nullptr;
  double d = std::strtod(tmp.c_str(), &end);
  if (end == tmp.c_str() || !std::isfinite(d)) return 0.0;
  return d;
}

int64_t Value::integerValue() const {
  if (!present_) return 0;
  switch (json_.type()) {
    case Json::value_t::boolean:
      return json_.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer:
      return json_.get<int64_t>();
    case Json::value_t::number_unsigned: {
      auto u = json_.get<uint64_t>();
      return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                            : static_cast<int64_t>(u);
    }
    case Json::value_t::number_float: {
      double d = json_.get<double>();
      if (!std::isfinite(d)) return 0;
      // Clamped before the cast because converting a double outside int64's range is undefined,
      // and both bounds lie inside that range. In-range values truncate toward zero: 3.9 gives 3
      // and -3.9 gives -3.
      if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
      if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
      return static_cast<int64_t>(d);
    }
    case Json::value_t::string:
      return integerValueOfText(json_.get_ref<const std::string&>());
    default:
      return 0;
  }
}

Json parseJson(std::string_view bytes) {
  return Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace base
