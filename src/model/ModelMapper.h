#pragma once
// Filling models from reply dictionaries. Every model field is text: what "%@" of the value shows, so
// that a screen formats it as it is or reads its integer with base::integerValueOfText, and both agree
// whether the server sent 1 or "1". A missing key, null, or a value of the wrong kind (object, array)
// leaves the field empty ("").
//
// Two ways to fill a field:
// - the mapper: by field name, with the conversion of the field's kind: a Text field turns a JSON number
//   into its text; a Number field turns numeric text into the number's text ("07" -> "7", "2.50" -> "2.5")
//   and keeps any other text as it is;
// - by hand: the value exactly as sent, formatted "%@" ("07" stays "07").

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Value.h"

namespace velmor {

enum class FieldKind { Text, Number };

// The mapper's reading of `key` of `item` for a field of the given kind.
std::string mappedText(const base::Json& item, std::string_view key);
std::string mappedNumber(const base::Json& item, std::string_view key);
std::string mappedField(const base::Json& item, std::string_view key, FieldKind kind);
// A hand-filled field: "%@" of the value as sent.
std::string valueAsSent(const base::Json& item, std::string_view key);

template <class M>
struct ModelField {
  std::string_view key;
  FieldKind kind;
  std::string M::*member;
};

// A field description whose key is the member's own name, letter for letter.
#define VELMOR_TEXT_FIELD(M, name)             \
  ::velmor::ModelField<M> {                    \
#name, ::velmor::FieldKind::Text, &M::name \
  }
#define VELMOR_NUMBER_FIELD(M, name)             \
  ::velmor::ModelField<M> {                      \
#name, ::velmor::FieldKind::Number, &M::name \
  }

// The mapper: one model from a dictionary; anything but an object gives an empty model.
template <class M>
M mapModel(const base::Json& item, std::span<const ModelField<M>> fields) {
  M m;
  if (!item.is_object()) return m;
  for (const auto& f : fields) m.*(f.member) = mappedField(item, f.key, f.kind);
  return m;
}

// Hand filling of the listed fields, each from the key of its own name, as sent.
template <class M>
M fillByHand(const base::Json& item, std::span<const ModelField<M>> fields) {
  M m;
  if (!item.is_object()) return m;
  for (const auto& f : fields) m.*(f.member) = valueAsSent(item, f.key);
  return m;
}

// One model per dictionary of `array`, in order, filled by `fill`; entries that are not objects are
// skipped, and anything but an array gives an empty list.
template <class M, class Fill>
std::vector<M> mapList(const base::Json& array, Fill fill) {
  std::vector<M> out;
  if (!array.is_array()) return out;
  out.reserve(array.size());
  for (const auto& item : array) {
    if (item.is_object()) out.push_back(fill(item));
  }
  return out;
}

// The same with the model's own fromJson.
template <class M>
std::vector<M> mapList(const base::Json& array) {
  return mapList<M>(array, [](const base::Json& item) { return M::fromJson(item); });
}

// The models of the array under `key` of a reply; empty when the reply is not an object or the key is
// missing or not an array.
template <class M>
std::vector<M> mapListAt(const base::Json& reply, std::string_view key) {
  return mapList<M>(base::Value::at(reply, key).json());
}

}  // namespace velmor
