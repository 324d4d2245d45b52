// HTML5 character-reference decoding of whole command texts (numeric and every named reference).
#pragma once
#include <QString>

namespace molv::custom_instruction {

// Decodes every character reference as the HTML5 tokenizer does in text content: numeric references
// with or without ";" (NUL, surrogates and values past U+10FFFF become U+FFFD, C1 codes take their
// Windows-1252 meaning, other controls stay), named references by their longest match. An "&" that
// starts no reference stays as it is.
QString htmlUnescape(const QString& text);

} // namespace molv::custom_instruction
