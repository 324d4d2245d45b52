// The HTML5 named character references (generated at build time from Python's html.entities).
#pragma once
#include <cstddef>

namespace molv::html_entities {

struct NamedReference {
    const char* name; // without the leading "&"; with its ";" where the standard has one
    char32_t first;
    char32_t second; // 0 when the reference stands for one character
};

// Sorted by the byte order of the names.
extern const NamedReference kNamedReferences[];
extern const std::size_t kNamedReferenceCount;

} // namespace molv::html_entities
