// The help page's reading of the update service: the reply that offers a version, and the
// comparison of that version with the application's (never newer both ways).
// Input: a line with the application's version, then the reply's body.
#include "app/system_setting/help/app_version.h"
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\n');
    const QString current = fuzz::text(input.substr(0, end));
    const std::string_view body = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    app_version::Offer offer;
    try {
        offer = app_version::readOffer(QByteArray(body.data(), qsizetype(body.size())));
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (app_version::isNewer(current, offer.version) && app_version::isNewer(offer.version, current)) std::abort();
    if (app_version::isNewer(offer.version, offer.version)) std::abort();
    return 0;
}
