#include "src/model/ListReader.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <simdjson.h>

#include "platform/base/Value.h"

namespace velmor::detail {

namespace {

namespace od = simdjson::ondemand;

// A \u escape of a UTF-16 surrogate: the two readers might take a lone one differently, so such
// replies go the general way. `escapes` tells whether the bytes hold a backslash at all.
bool hasSurrogateEscape(std::string_view bytes, bool& escapes) {
  escapes = false;
  for (size_t i = bytes.find('\\'); i != std::string_view::npos; i = bytes.find('\\', i + 1)) {
    escapes = true;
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

// A value's raw token: its bytes from its first up to the next token (white space included); empty
// past the last token.
std::string_view rawOf(od::value& value) {
  return value.raw_json_token();
}
char leadOf(std::string_view raw) {
  return raw.empty() ? '\0' : raw.front();
}

bool isJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
std::string_view trimmed(std::string_view raw) {
  while (!raw.empty() && isJsonSpace(raw.back())) raw.remove_suffix(1);
  return raw;
}

// A whole number of at most 18 digits, as JSON writes it (no leading zero, no sign but '-', not -0):
// its text is what std::to_string makes of its value.
bool plainInteger(std::string_view token) {
  size_t i = !token.empty() && token[0] == '-' ? 1 : 0;
  const size_t digits = token.size() - i;
  if (digits == 0 || digits > 18 || token[i] == '0') return token == "0";
  for (; i < token.size(); ++i)
    if (token[i] < '0' || token[i] > '9') return false;
  return true;
}

// The reply is not read here: the general way takes it.
struct Decline {};

// A string value's text, taken (a string left in place could be taken for a key when a colon follows
// it, and what follows a value would go unchecked). Without escapes it is the bytes as sent: the
// parser's first pass made sure that every text is valid UTF-8 without raw control characters.
// `escapes`: whether the reply holds a backslash anywhere (when not, no text needs looking at).
std::string_view stringOf(od::value& value, std::string_view raw, bool escapes) {
  const std::string_view token = trimmed(raw);
  if (token.size() >= 2 && token.back() == '"') {
    const std::string_view text = token.substr(1, token.size() - 2);
    if (!escapes || std::memchr(text.data(), '\\', text.size()) == nullptr) {
      od::raw_json_string taken;
      if (value.get_raw_json_string().get(taken)) throw Decline{};
      return text;
    }
  }
  std::string_view text;
  if (value.get_string().get(text)) throw Decline{};
  return text;
}

// A field's key: its bytes as sent, or unescaped (and so checked) when it holds an escape.
std::string_view keyOf(od::field& field) {
  const char* raw = field.key().raw();
  // The key ends at its closing quote; escapes are rare and go the long way.
  size_t n = 0;
  while (raw[n] != '"' && raw[n] != '\\') ++n;
  if (raw[n] == '"') return std::string_view(raw, n);
  std::string_view unescaped;
  if (field.unescaped_key().get(unescaped)) throw Decline{};
  return unescaped;
}

// Whether the raw bytes of a key (after its opening quote) are `key`, which holds no quote or
// backslash: equal bytes followed by the closing quote are that key and no other. The bytes read lie
// within the reply or its padding.
bool rawKeyIs(const char* raw, std::string_view key) {
  return raw[key.size()] == '"' && sameKey(std::string_view(raw, key.size()), key);
}

// Checks a value read for nothing, as a parse of the whole reply would: the general way has the last
// word on any reply that is not valid JSON. Deeply nested values are left to it.
void check(od::value value, int depth, bool escapes) {
  if (depth > 256) throw Decline{};
  const std::string_view raw = rawOf(value);
  switch (leadOf(raw)) {
    case '{': {
      od::object object;
      if (value.get_object().get(object)) throw Decline{};
      for (auto entry : object) {
        od::field field;
        if (std::move(entry).get(field)) throw Decline{};
        keyOf(field);
        check(field.value(), depth + 1, escapes);
      }
      return;
    }
    case '[': {
      od::array array;
      if (value.get_array().get(array)) throw Decline{};
      for (auto entry : array) {
        od::value element;
        if (std::move(entry).get(element)) throw Decline{};
        check(element, depth + 1, escapes);
      }
      return;
    }
    case '"':
      stringOf(value, raw, escapes);
      return;
    case 't':
    case 'f': {
      bool b = false;
      if (value.get_bool().get(b)) throw Decline{};
      return;
    }
    case 'n': {
      bool null = false;
      if (value.is_null().get(null) || !null) throw Decline{};
      return;
    }
    default: {
      // A number is left in place (the next token is checked as what follows it all the same).
      if (plainInteger(trimmed(raw))) return;
      od::number n;
      if (value.get_number().get(n)) throw Decline{};
      return;
    }
  }
}

// "%@" of a scalar into `text`, as base::describe shows it; false (the value checked) for null,
// objects and arrays. `raw` is the value's raw token.
bool scalarText(od::value& value, std::string_view raw, std::string& text, bool escapes) {
  switch (leadOf(raw)) {
    case '"':
      remake(text, stringOf(value, raw, escapes));
      return true;
    case '{':
    case '[':
    case 'n':
      check(value, 1, escapes);
      return false;
    case 't':
    case 'f': {
      bool b = false;
      if (value.get_bool().get(b)) throw Decline{};
      remake(text, b ? "1" : "0");
      return true;
    }
    default: {
      const std::string_view token = trimmed(raw);
      if (plainInteger(token)) {
        remake(text, token);
        return true;
      }
      od::number n;
      if (value.get_number().get(n)) throw Decline{};  // not a number, or too long for 64 bits
      switch (n.get_number_type()) {
        case od::number_type::signed_integer:
          assignNumber(text, n.get_int64());
          return true;
        case od::number_type::unsigned_integer:
          assignNumber(text, n.get_uint64());
          return true;
        case od::number_type::floating_point_number:
          text = base::describe(base::Json(n.get_double()));
          return true;
      }
      throw Decline{};
    }
  }
}

// The bytes followed by the room the parser reads ahead into, in a buffer kept from reply to reply.
const char* padded(std::string_view bytes, size_t& allocated) {
  thread_local std::string buffer;
  allocated = bytes.size() + simdjson::SIMDJSON_PADDING;
  if (buffer.size() < allocated) buffer.resize(allocated);
  std::memcpy(buffer.data(), bytes.data(), bytes.size());
  // Spaces: nothing read ahead is taken for a token.
  std::memset(buffer.data() + bytes.size(), ' ', simdjson::SIMDJSON_PADDING);
  return buffer.data();
}

void readItems(od::array items, std::span<const ListFieldSpec> fields, void* out, void* (*addItem)(void* out),
               bool escapes) {
  const size_t n = fields.size();
  for (auto entry : items) {
    od::value element;
    if (std::move(entry).get(element)) throw Decline{};
    if (leadOf(rawOf(element)) != '{') {
      check(element, 2, escapes);
      continue;
    }
    od::object item;
    if (element.get_object().get(item)) throw Decline{};
    auto* model = static_cast<char*>(addItem(out));
    // Items bring their keys in the same order, mostly the order of `fields`: the search for a key
    // starts after the field found last.
    size_t next = 0;
    for (auto kv : item) {
      od::field field;
      if (std::move(kv).get(field)) throw Decline{};
      const char* rawKey = field.key().raw();
      size_t f = next;
      size_t tried = 0;
      for (; tried < n; ++tried, f = f + 1 == n ? 0 : f + 1)
        if (rawKeyIs(rawKey, fields[f].key)) break;
      if (tried == n) {
        // A key written with escapes may still be one of them.
        const std::string_view key = keyOf(field);
        for (f = 0; f < n && fields[f].key != key;) ++f;
        if (f == n) {
          check(field.value(), 3, escapes);
          continue;
        }
      }
      next = f + 1 == n ? 0 : f + 1;
      auto& target = *reinterpret_cast<std::string*>(model + fields[f].offset);
      od::value value = field.value();
      const std::string_view raw = rawOf(value);
      if (!scalarText(value, raw, target, escapes)) {
        target.clear();
      } else if (fields[f].kind == FieldKind::Number && leadOf(raw) == '"') {
        target = numberFromText(target);
      }
    }
  }
}

}  // namespace

bool readListReply(std::string_view bytes, std::string_view key, std::span<const ListFieldSpec> fields,
                   void* out, void (*restart)(void* out), void* (*addItem)(void* out)) {
  bool escapes = false;
  if (hasSurrogateEscape(bytes, escapes)) return false;
  // One parser per thread keeps its buffers from reply to reply.
  thread_local od::parser parser;
  size_t allocated = 0;
  const char* json = padded(bytes, allocated);
  try {
    // The document is read as it is walked: every value is read or checked on the way, so that a
    // reply that is no valid JSON is never vouched for.
    od::document document;
    if (parser.iterate(json, bytes.size(), allocated).get(document)) return false;
    od::object root;
    if (document.get_object().get(root)) return false;
    std::string status;
    bool hasStatus = false;
    for (auto entry : root) {
      od::field field;
      if (std::move(entry).get(field)) return false;
      const std::string_view name = keyOf(field);
      od::value value = field.value();
      if (name == "status") {
        // A key sent twice: the last one counts, as in the parsed reply.
        hasStatus = scalarText(value, rawOf(value), status, escapes);
      } else if (name == key) {
        restart(out);
        if (leadOf(rawOf(value)) != '[') {
          check(value, 1, escapes);
          continue;
        }
        od::array items;
        if (value.get_array().get(items)) return false;
        readItems(items, fields, out, addItem, escapes);
      } else {
        check(value, 1, escapes);
      }
    }
    // Nothing after the reply's object.
    if (document.current_location().error() != simdjson::OUT_OF_BOUNDS) return false;
    return hasStatus && status == "1";
  } catch (const Decline&) {
    return false;
  }
}

}  // namespace velmor::detail
