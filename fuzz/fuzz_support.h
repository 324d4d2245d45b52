// What the fuzz harnesses share: the entry points that libFuzzer or the corpus replay calls, the
// application environment of the harnesses that drive app code, and small input readers.
#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace molv::fuzz {

// A Qt application object and a private program folder (settings, logs, "configAll"), made once.
void startApp();
// The program folder that startApp made.
QString programDir();

// The input as text; malformed UTF-8 becomes U+FFFD as it would for text read from outside.
QString text(std::string_view input);

// An input that starts with a line of blank-separated integers (the harness's own choices) followed
// by the payload. Missing or unreadable numbers are nothing; numbers beyond int are clamped so the
// choices stay in a useful range.
struct Header {
    std::vector<std::optional<int>> numbers;
    std::string_view payload;
    std::optional<int> at(std::size_t i) const { return i < numbers.size() ? numbers[i] : std::nullopt; }
    int value(std::size_t i, int fallback) const { return at(i).value_or(fallback); }
};
Header splitHeader(std::string_view input);

// The pieces of an input between separator lines "%%".
std::vector<std::string_view> splitPieces(std::string_view input);

} // namespace molv::fuzz
