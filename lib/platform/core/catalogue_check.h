#pragma once
// Translations that can be handed to the formatting functions safely. A program
// passes many a translated text to wxString::Format (or printf) with the
// arguments of its original, so a translation that asks for other arguments (more
// of them, another kind, in another order, or a %n that writes) reads or writes
// memory that was never passed. A catalogue comes from outside the program: its
// every translation is checked against its original here, and one that does not
// take the very arguments of its original is left out, so that the original text
// is shown in its place.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace v7::platform {

// Catalogue files larger than this are not read: the suite's largest is a few
// dozen kilobytes.
inline constexpr std::size_t kMaxCatalogueBytes = 8u << 20;

// True when `translated` takes exactly the arguments of `original` in printf's
// terms: the same conversions in the same order (or, with "%1$s" numbers, for the
// same argument numbers), each of the same kind and size ("%d" and "%x" are both
// an int, "%ld" a long, "%s" a string, a "*" width an int), and no "%n". An
// original that is no printf format (a date format's "%Y_%m_%d", a lone "%")
// takes only a translation with the very same conversions, written the same.
[[nodiscard]] bool HasSameConversions(std::string_view original, std::string_view translated);

// A compiled catalogue (.mo) with every translation that fails
// HasSameConversions left out, as a catalogue of its own (little-endian, no hash
// table); for the plural forms of an entry every form is checked against the
// singular and the plural original. The header entry (the empty original) is
// kept without its "Plural-Forms" line when that line is longer than any real
// one (kMaxPluralFormsBytes). Nothing when `bytes` is no readable catalogue.
inline constexpr std::size_t kMaxPluralFormsBytes = 256;
struct CheckedCatalogue {
    std::string strBytes;
    std::vector<std::string> dropped;  // the originals whose translations were left out
};
[[nodiscard]] std::optional<CheckedCatalogue> CheckCatalogue(std::string_view bytes);

}  // namespace v7::platform
