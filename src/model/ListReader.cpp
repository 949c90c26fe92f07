#include "src/model/ListReader.h"

#include <algorithm>
#include <charconv>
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

// A whole number's decimal digits, as std::to_string writes them, into `text` in place.
template <class N>
void assignNumber(std::string& text, N n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  text = std::string(digits, end);
}

// "%@" of a scalar, as base::describe shows it; false for null, objects and arrays.
bool scalarText(dom::element value, std::string& text) {
  switch (value.type()) {
    case dom::element_type::STRING: {
      std::string_view s;
      if (value.get_string().get(s)) return false;
      // Made afresh and moved in: quicker than assign's path for a field still empty.
      text = std::string(s);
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
                   void* out, void (*reserve)(void* out, size_t n), void (*addItem)(void* out),
                   std::string& (*field)(void* out, size_t f)) {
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
    addItem(out);
    // Items bring their keys in the same order, mostly the order of `fields`: the search for a key
    // starts after the field found last.
    size_t next = 0;
    for (dom::key_value_pair kv : item) {
      const size_t n = fields.size();
      size_t f = next;
      size_t tried = 0;
      for (; tried < n; ++tried, f = f + 1 == n ? 0 : f + 1)
        if (fields[f].key == kv.key) break;
      if (tried == n) continue;
      next = f + 1 == n ? 0 : f + 1;
      std::string& target = field(out, f);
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
