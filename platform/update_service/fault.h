// Faults that the update-service stand-in can put on one of its endpoints, and their JSON form for
// the control endpoint of the update-sim program.
#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace molv::sim {

enum class Endpoint { List, Document, AppDownload, Installer };

enum class UpdateFaultKind {
    None,
    ServerError, // status 500 with a short JSON error body
    OtherSuccess, // a 2xx status other than 200: 204 without a body, any other with the normal body
    Delay, // the normal reply after a pause (longer than the client waits)
    BadJson, // 200 with a body that is not JSON (a document: Base64 of text that is not JSON)
    EmptyList, // the list endpoint only: 200 with an empty list
    Truncated, // headers announce the whole body, the connection closes halfway through it
    Corrupt, // documents and the installer: a complete 200 reply with damaged content
    NoSize, // the installer only: the whole body without a Content-Length (chunked)
    Gzip, // the installer and the list: the body as it is, under "Content-Encoding: gzip"
    NoData, // the application update reply only: 200 without `data`
    NoVersion, // the application update reply only: `data` without "version"
    NoFileUrl, // the application update reply only: `data` without "file_url"
    Endless, // 200 with a chunked body that never ends: the normal body's start, then blanks until the
    // client goes (with delayMs, a trickle: a few blanks after each pause of delayMs)
};

struct UpdateFault {
    UpdateFaultKind kind = UpdateFaultKind::None;
    int status = 204; // OtherSuccess
    int delayMs = 10000; // Delay
    int times = -1; // how many requests it hits before normal replies return; -1: until cleared

    static UpdateFault serverError() { return {UpdateFaultKind::ServerError}; }
    static UpdateFault otherSuccess(int status = 204) { return {UpdateFaultKind::OtherSuccess, status}; }
    static UpdateFault delay(int ms) { return {UpdateFaultKind::Delay, 204, ms}; }
    static UpdateFault badJson() { return {UpdateFaultKind::BadJson}; }
    static UpdateFault emptyList() { return {UpdateFaultKind::EmptyList}; }
    static UpdateFault truncated() { return {UpdateFaultKind::Truncated}; }
    static UpdateFault corrupt() { return {UpdateFaultKind::Corrupt}; }
    static UpdateFault noSize() { return {UpdateFaultKind::NoSize}; }
    static UpdateFault gzip() { return {UpdateFaultKind::Gzip}; }
    static UpdateFault noData() { return {UpdateFaultKind::NoData}; }
    static UpdateFault noVersion() { return {UpdateFaultKind::NoVersion}; }
    static UpdateFault noFileUrl() { return {UpdateFaultKind::NoFileUrl}; }
    static UpdateFault endless(int pauseMs = 0) { return {UpdateFaultKind::Endless, 204, pauseMs}; }
    UpdateFault once() const { return count(1); }
    UpdateFault count(int n) const {
        UpdateFault f = *this;
        f.times = n;
        return f;
    }
};

// Whether the kind makes sense on the endpoint (an empty list on a document does not), and the
// fault's values are usable (OtherSuccess needs 201..299, Delay a non-negative pause).
bool faultApplies(Endpoint endpoint, const UpdateFault& fault);

// One control request: {"endpoint": "list" | "document" | "appDownload" | "installer",
// "document": name (document endpoint only; absent: every document), "kind": "none" | "server_error" |
// "other_success" | "delay" | "bad_json" | "empty_list" | "truncated" | "corrupt" | "no_size" | "gzip" |
// "no_data" | "no_version" | "no_file_url" | "endless", "status": n,
// "delay_ms": n, "times": n}.
struct FaultRequest {
    Endpoint endpoint = Endpoint::List;
    std::string document;
    UpdateFault fault;
};
// nullopt with a reason in error when the request is malformed or the fault does not apply.
std::optional<FaultRequest> parseFaultRequest(const nlohmann::ordered_json& request, std::string* error);

} // namespace molv::sim
