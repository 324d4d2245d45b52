/*
 * Turns a JSON control request into a checked fault and decides which faults fit which endpoint.
 * Parsing resolves two names through tables, lays the optional numbers over the fault's defaults
 * and ends with the same applicability check that UpdateService::setFault makes. The first problem
 * found ends it, with the reason in the error string.
 */
#include "platform/update_service/fault.h"

#include <array>
#include <utility>

namespace molv::sim {

namespace {

constexpr std::array<std::pair<const char*, Endpoint>, 4> endpointNames{{
    {"list", Endpoint::List},
    {"document", Endpoint::Document},
    {"appDownload", Endpoint::AppDownload},
    {"installer", Endpoint::Installer},
}};

// A new kind needs a row here, or requests naming it are refused, and a case in faultApplies,
// which otherwise answers false.
constexpr std::array<std::pair<const char*, UpdateFaultKind>, 14> kindNames{{
    {"none", UpdateFaultKind::None},
    {"server_error", UpdateFaultKind::ServerError},
    {"other_success", UpdateFaultKind::OtherSuccess},
    {"delay", UpdateFaultKind::Delay},
    {"bad_json", UpdateFaultKind::BadJson},
    {"empty_list", UpdateFaultKind::EmptyList},
    {"truncated", UpdateFaultKind::Truncated},
    {"corrupt", UpdateFaultKind::Corrupt},
    {"no_size", UpdateFaultKind::NoSize},
    {"gzip", UpdateFaultKind::Gzip},
    {"no_data", UpdateFaultKind::NoData},
    {"no_version", UpdateFaultKind::NoVersion},
    {"no_file_url", UpdateFaultKind::NoFileUrl},
    {"endless", UpdateFaultKind::Endless},
}};

template <typename T, std::size_t N>
std::optional<T> lookUp(const std::array<std::pair<const char*, T>, N>& names, const std::string& name) {
    for (const auto& [text, value] : names)
        if (name == text) return value;
    return std::nullopt;
}

// An absent key succeeds and leaves the default in place. A number written as 2.0 is refused,
// since it parses as floating point.
bool readInt(const nlohmann::ordered_json& request, const char* key, int* out, std::string* error) {
    if (!request.contains(key)) return true;
    const auto& value = request.at(key);
    if (!value.is_number_integer()) {
        *error = std::string(key) + " must be a whole number";
        return false;
    }
    *out = value.get<int>();
    return true;
}

} // namespace

bool faultApplies(Endpoint endpoint, const UpdateFault& fault) {
    // This holds for every kind, None included: -1 means no limit, while 0 and anything below -1
    // are refused.
    if (fault.times == 0 || fault.times < -1) return false;
    switch (fault.kind) {
    case UpdateFaultKind::None:
    case UpdateFaultKind::ServerError:
    case UpdateFaultKind::Truncated: return true;
    case UpdateFaultKind::OtherSuccess: return fault.status > 200 && fault.status < 300;
    case UpdateFaultKind::Delay:
    case UpdateFaultKind::Endless: return fault.delayMs >= 0;
    case UpdateFaultKind::BadJson: return endpoint != Endpoint::Installer;
    case UpdateFaultKind::EmptyList: return endpoint == Endpoint::List;
    case UpdateFaultKind::Corrupt: return endpoint == Endpoint::Document || endpoint == Endpoint::Installer;
    case UpdateFaultKind::NoSize:
    case UpdateFaultKind::Gzip: return endpoint == Endpoint::Installer || endpoint == Endpoint::List;
    case UpdateFaultKind::NoData:
    case UpdateFaultKind::NoVersion:
    case UpdateFaultKind::NoFileUrl: return endpoint == Endpoint::AppDownload;
    }
    return false;
}

std::optional<FaultRequest> parseFaultRequest(const nlohmann::ordered_json& request, std::string* error) {
    if (!request.is_object()) {
        *error = "the request must be a JSON object";
        return std::nullopt;
    }
    // A missing value and one that is not a string both read as empty text, which matches no table
    // row and so ends as unknown.
    const auto text = [&](const char* key) {
        return request.contains(key) && request.at(key).is_string() ? request.at(key).get<std::string>()
                                                                    : std::string();
    };
    FaultRequest result;
    const auto endpoint = lookUp(endpointNames, text("endpoint"));
    if (!endpoint) {
        *error = "unknown endpoint";
        return std::nullopt;
    }
    result.endpoint = *endpoint;
    const auto kind = lookUp(kindNames, text("kind"));
    if (!kind) {
        *error = "unknown kind";
        return std::nullopt;
    }
    result.fault.kind = *kind;
    // This replaces the default of 10000 and must come before the numbers are read, so that a
    // given delay_ms still wins.
    if (*kind == UpdateFaultKind::Endless) result.fault.delayMs = 0; // as fast as it goes unless asked
    if (request.contains("document")) {
        // A document name on another endpoint is an error rather than ignored. An empty name
        // passes and means every document.
        if (result.endpoint != Endpoint::Document || !request.at("document").is_string()) {
            *error = "document names a document of the document endpoint";
            return std::nullopt;
        }
        result.document = request.at("document").get<std::string>();
    }
    if (!readInt(request, "status", &result.fault.status, error) ||
        !readInt(request, "delay_ms", &result.fault.delayMs, error) ||
        !readInt(request, "times", &result.fault.times, error))
        return std::nullopt;
    // The check needs the final numbers, so it comes last: other_success without a status passes
    // with the default 204, but with status 200 it fails here.
    if (!faultApplies(result.endpoint, result.fault)) {
        *error = "the fault does not apply to the endpoint";
        return std::nullopt;
    }
    return result;
}

} // namespace molv::sim
