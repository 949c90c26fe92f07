#include "src/model/ListReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <simdjson.h>

#include "platform/base/Value.h"

namespace velmor::detail {

namespace {

namespace dom = simdjson::dom;

// A \u escape of a UTF-16 surrogate: the two readers might take a lone one differently, so such
// replies go the general way.
bool hasSurrogateEscape(std::string_view bytes) {
  for (size_t i = bytes.find('\\'); i != std::string_view::npos; i = bytes.find('\\', i + 1)) {
    if (i + 2 < bytes.size() && bytes[i + 1] == 'u' && (bytes[i + 2] == 'd' || bytes[i + 2] == 'D') &&
        i + 3 < bytes.size()) {
      const char c = bytes[i + 3];
      if ((c >= '8' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return true;
    }
  }
  return false;
}

// `text` made anew from `args`: for a field still empty (as a model's fields are when read), quicker
// than an assignment, which first looks at what the field holds.
template <class... Args>
void remake(std::string& text, Args&&... args) {
  std::destroy_at(&text);
  try {
    std::construct_at(&text, std::forward<Args>(args)...);
  } catch (...) {
    std::construct_at(&text);  // out of memory: the field is left empty, never unmade
    throw;
  }
}

// A whole number's decimal digits, as std::to_string writes them, into `text` in place.
template <class N>
void assignNumber(std::string& text, N n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  remake(text, digits, end);
}

// "%@" of a scalar, as base::describe shows it; false for null, objects and arrays.
inline bool scalarText(dom::element value, std::string& text) {
  switch (value.type()) {
    case dom::element_type::STRING: {
      std::string_view s;
      if (value.get_string().get(s)) return false;
      remake(text, s);
      return true;
    }
    case dom::element_type::INT64: {
      int64_t n = 0;
      if (value.get_int64().get(n)) return false;
      assignNumber(text, n);
      return true;
    }
    case dom::element_type::UINT64: {
      uint64_t n = 0;
      if (value.get_uint64().get(n)) return false;
      assignNumber(text, n);
      return true;
    }
    case dom::element_type::DOUBLE: {
      double d = 0;
      if (value.get_double().get(d)) return false;
      text = base::describe(base::Json(d));
      return true;
    }
    case dom::element_type::BOOL: {
      bool b = false;
      if (value.get_bool().get(b)) return false;
      text = b ? "1" : "0";
      return true;
    }
    default:
      return false;
  }
}

// Whether two keys are the same. Keys are short: one of eight to sixteen bytes is compared by its
// first and its last eight (they overlap when shorter), without a call to compare memory.
bool sameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() < 8 || a.size() > 16) return a == b;
  uint64_t a0, a1, b0, b1;
  std::memcpy(&a0, a.data(), 8);
  std::memcpy(&b0, b.data(), 8);
  std::memcpy(&a1, a.data() + a.size() - 8, 8);
  std::memcpy(&b1, b.data() + b.size() - 8, 8);
  return a0 == b0 && a1 == b1;
}

// The value of the last `key` of an object (a key sent twice: the last one counts, as in the parsed
// reply).
bool lastValue(dom::object object, std::string_view key, dom::element& value) {
  bool found = false;
  for (dom::key_value_pair field : object) {
    if (field.key == key) {
      value = field.value;
      found = true;
    }
  }
  return found;
}

}  // namespace

bool readListReply(std::string_view bytes, std::string_view key, std::span<const ListFieldSpec> fields,
                   void* out, void (*reserve)(void* out, size_t n), void* (*addItem)(void* out)) {
  if (hasSurrogateEscape(bytes)) return false;
  // One parser per thread keeps its buffers from reply to reply.
  thread_local dom::parser parser;
  dom::element document;
  if (parser.parse(bytes.data(), bytes.size()).get(document)) return false;
  dom::object root;
  if (document.get_object().get(root)) return false;

  dom::element status;
  std::string text;
  if (!lastValue(root, "status", status) || !scalarText(status, text) || text != "1") return false;

  dom::element list;
  dom::array items;
  if (!lastValue(root, key, list) || list.get_array().get(items)) return true;  // no cards
  // Models are large: the vector is made once at the size of a page. Not beyond a bound: an array of
  // numbers is long in few bytes and makes no models.
  constexpr size_t kReserveAtMost = 4096;
  reserve(out, std::min(items.size(), kReserveAtMost));
  for (dom::element entry : items) {
    dom::object item;
    if (entry.get_object().get(item)) continue;
    auto* model = static_cast<char*>(addItem(out));
    // Items bring their keys in the same order, mostly the order of `fields`: the search for a key
    // starts after the field found last.
    size_t next = 0;
    for (dom::key_value_pair kv : item) {
      const size_t n = fields.size();
      size_t f = next;
      size_t tried = 0;
      for (; tried < n; ++tried, f = f + 1 == n ? 0 : f + 1)
        if (sameKey(fields[f].key, kv.key)) break;
      if (tried == n) continue;
      next = f + 1 == n ? 0 : f + 1;
      auto& target = *reinterpret_cast<std::string*>(model + fields[f].offset);
      if (!scalarText(kv.value, target)) {
        target.clear();
      } else if (fields[f].kind == FieldKind::Number && kv.value.is_string()) {
        target = numberFromText(target);
      }
    }
  }
  return true;
}

}  // namespace velmor::detail
