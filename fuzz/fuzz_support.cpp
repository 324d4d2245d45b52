/*
 * Builds the Qt environment for app harnesses and cuts raw input into parts. startApp sets the
 * folder pointer that programDir reads, so programDir gives an empty string until then. A harness
 * usually takes the header line off first and may then split the payload. The payload and the
 * pieces are views, so the input bytes must outlive them.
 */
#include "fuzz/fuzz_support.h"

#include "platform/engine/settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <climits>

namespace molv::fuzz {
namespace {
QTemporaryDir* folder = nullptr;
} // namespace

void startApp() {
    if (QCoreApplication::instance()) return;
    // QCoreApplication keeps referring to argc and argv after its constructor, so they must
    // outlive this call.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Left to the end of the process: the harness runs until the fuzzer or the replay exits.
    new QCoreApplication(argc, argv);
    folder = new QTemporaryDir();
    Settings::instance().setProgramDir(folder->path());
    Settings::instance().setPreferencesFile(folder->filePath(QStringLiteral("preferences.ini")));
}

QString programDir() {
    return folder ? folder->path() : QString();
}

QString text(std::string_view input) {
    return QString::fromUtf8(input.data(), qsizetype(input.size()));
}

Header splitHeader(std::string_view input) {
    Header h;
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    h.payload = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        // Reached after trailing blanks; without it they would add an empty number.
        if (j == i) break;
        long long n = 0;
        const auto [ptr, ec] = std::from_chars(line.data() + i, line.data() + j, n);
        // On overflow from_chars leaves n at 0, so the sign picks the limit.
        if (ec == std::errc::result_out_of_range) n = line[i] == '-' ? INT_MIN : INT_MAX;
        // The whole word must be a number. An unreadable one still takes its place, so "5 x 7"
        // gives 5, nothing, 7 and later indexes hold.
        if ((ec == std::errc() || ec == std::errc::result_out_of_range) && ptr == line.data() + j)
            h.numbers.push_back(int(std::clamp<long long>(n, INT_MIN, INT_MAX)));
        else
            h.numbers.push_back(std::nullopt);
        i = j;
    }
    return h;
}

std::vector<std::string_view> splitPieces(std::string_view input) {
    std::vector<std::string_view> pieces;
    // basic_set_import_fuzz.cpp skips these four bytes by a literal 4, so the two must change
    // together.
    constexpr std::string_view separator = "\n%%\n";
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = input.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(input.substr(start));
            return pieces;
        }
        pieces.push_back(input.substr(start, at - start));
        start = at + separator.size();
    }
}

} // namespace molv::fuzz
