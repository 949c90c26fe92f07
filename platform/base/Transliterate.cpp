#include "platform/base/Transliterate.h"

#include <memory>
#include <mutex>

#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace base {

namespace {

// Built once: making a transliterator parses its rules, which costs far more than using it.
// ICU transliterators are not thread-safe, so each use holds the lock.
struct Transliterators {
  std::mutex lock;
  std::unique_ptr<icu::Transliterator> toLatin, fold;
  Transliterators() {
    UErrorCode status = U_ZERO_ERROR;
    toLatin.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) toLatin.reset();
    status = U_ZERO_ERROR;
    // Accents off, then case folded: what "without regard to case and diacritics" compares.
    fold.reset(icu::Transliterator::createInstance("NFD; [:Nonspacing Mark:] Remove; NFC; Any-Lower",
                                                   UTRANS_FORWARD, status));
    if (U_FAILURE(status)) fold.reset();
  }
  static Transliterators& shared() {
    static Transliterators t;
    return t;
  }
};

icu::UnicodeString apply(std::unique_ptr<icu::Transliterator>& t, std::string_view utf8) {
  icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  if (t) t->transliterate(u);
  return u;
}

}  // namespace

std::string latinWithoutTones(std::string_view utf8) {
  auto& t = Transliterators::shared();
  std::lock_guard<std::mutex> hold(t.lock);
  std::string out;
  apply(t.toLatin, utf8).toUTF8String(out);
  return out;
}

bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view part) {
  if (part.empty()) return false;
  auto& t = Transliterators::shared();
  std::lock_guard<std::mutex> hold(t.lock);
  const icu::UnicodeString hay = apply(t.fold, text);
  const icu::UnicodeString needle = apply(t.fold, part);
  return !needle.isEmpty() && hay.indexOf(needle) >= 0;
}

}  // namespace base
