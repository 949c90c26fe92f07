#pragma once
// Reading a list reply straight from its bytes into models, without building a JSON tree first: the
// quick way for the long lists a feed pages through. It fills every field exactly as the mapper does
// from the parsed reply (ModelMapper.h), and vouches only for plain successful replies: a JSON object
// whose `status` shows as "1". For anything else (not JSON, not an object, a refused reply, or input
// the two readers might take differently) it gives nullopt, and the caller takes the general way, which
// has the last word on every unusual reply.

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/model/ModelMapper.h"

namespace velmor {

struct HotModel;

// The mapper's text for a Number field the server sent as text (defined with the mapper).
std::string numberFromText(const std::string& s);

// The hot cards under `key` of a successful reply's bytes, as HotModel::fromJson fills them; nullopt:
// the reply needs the general way.
std::optional<std::vector<HotModel>> readHotModels(std::string_view bytes, std::string_view key);

namespace detail {
struct ListFieldSpec {
  std::string_view key;
  FieldKind kind;
  size_t offset;  // where the field's std::string lies in a model, in bytes from the model's start
};
// The untyped core: for each occurrence of `key` in the reply `restart(out)` drops the models made so
// far (a key sent twice: the last one counts), then for each object item of the array under `key`,
// `addItem(out)` starts a model and gives its address, and the reader fills the fields of `fields` in
// place, each at its offset (a key sent twice: the last one counts). The keys of `fields` are distinct.
bool readListReply(std::string_view bytes, std::string_view key, std::span<const ListFieldSpec> fields,
                   void* out, void (*restart)(void* out), void* (*addItem)(void* out));
}  // namespace detail

// The models of the array under `key` of a successful reply, as mapListAt maps them from the parsed
// reply with `fields`; an entry that is not an object is skipped, a missing or non-array `key` gives
// none. nullopt: the bytes need the general way.
template <class M>
std::optional<std::vector<M>> readListReply(std::string_view bytes, std::string_view key,
                                            std::span<const ModelField<M>> fields) {
  // Each field by its place in a model, so that the reader fills it without a call per field.
  thread_local std::vector<detail::ListFieldSpec> specs;
  specs.clear();
  const M probe{};
  const auto* base = reinterpret_cast<const char*>(&probe);
  for (const auto& f : fields)
    specs.push_back(
        {f.key, f.kind, static_cast<size_t>(reinterpret_cast<const char*>(&(probe.*f.member)) - base)});
  // The reader learns how many models there are only at the end: the vector is made at the size of
  // the last reply's list (a feed's pages are mostly of one size), so that the models seldom move;
  // not beyond a bound, as models are large.
  constexpr size_t kReserveAtMost = 4096;
  thread_local size_t lastCount = 0;
  std::optional<std::vector<M>> models(std::in_place);
  models->reserve(std::clamp<size_t>(lastCount, 1, kReserveAtMost));
  const bool ok = detail::readListReply(
      bytes, key, specs, &*models, [](void* o) { static_cast<std::vector<M>*>(o)->clear(); },
      [](void* o) -> void* { return &static_cast<std::vector<M>*>(o)->emplace_back(); });
  if (!ok) return std::nullopt;
  lastCount = models->size();
  // A list keeps its vector for as long as it shows the items: no more than twice the room they need.
  if (models->capacity() > 2 * models->size() + 1) models->shrink_to_fit();
  return models;
}

}  // namespace velmor
