#pragma once
// Cutting long texts out of JSON before it is parsed, so that a reader never copies them whole.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace base {

// `json` with every string value under one of `keys` (in any object, at any depth) whose JSON text is
// longer than `keepBytes` bytes cut short: it keeps its first `keepBytes` bytes, up to the end of the
// character or escape under way, then its closing quote. nullopt when no such value is that long.
// What follows the cut is read but never copied. Only a value that is well-formed JSON text up to its
// closing quote is cut, so bytes that do not parse still do not parse. Keys match as written,
// escapes and all.
std::optional<std::string> cutLongStrings(std::string_view json, std::span<const std::string_view> keys,
                                          size_t keepBytes);

}  // namespace base
