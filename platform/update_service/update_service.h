// Stand-in for the maker's update service: the model configuration document list and documents,
// the application update request and the installer file, on a loopback port, with faults on demand
// and a record of what clients sent.
#pragma once
#include "platform/update_service/fault.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace molv::sim {

struct UpdateRequest {
    std::string method;
    std::string path; // without the query
    std::string body;
    // Header names in lower case; the connection details that the server library adds are left out.
    std::multimap<std::string, std::string> headers;

    std::string header(const std::string& lowerName) const;
};

class UpdateService {
public:
    static constexpr const char* listPath = "/api/annex.molv_link/molvLinkDllList";
    static constexpr const char* appDownloadPath = "/api/upgrade.download/appDownload";
    static constexpr const char* installerPath = "/download/QLV_install.exe";
    static constexpr const char* faultPath = "/_sim/fault";
    static constexpr const char* resetPath = "/_sim/reset";
    static constexpr const char* packageName = "MolvLink_Windows";

    UpdateService();
    ~UpdateService();
    UpdateService(const UpdateService&) = delete;
    UpdateService& operator=(const UpdateService&) = delete;

    // Binds host:port (0: a free port) and serves on a thread of its own. Only loopback hosts are
    // taken. False when the host is refused or the port cannot be bound.
    bool start(const std::string& host = "127.0.0.1", int port = 0);
    // Ends the server; replies that wait out a delay are cut short. Also done by the destructor.
    void stop();
    int port() const;
    std::string baseUrl() const; // "http://host:port"

    // Every "<name>.dll" file of the folder becomes the document <name> (content served as it is),
    // in order of name. Returns how many were read; -1 when the folder cannot be read.
    int loadConfigs(const std::string& dir);
    // Adds or replaces a document; a new name goes to the end of the list.
    void addDocument(const std::string& name, const std::string& content);
    void removeDocument(const std::string& name);
    void clearDocuments();
    // A list entry that the stand-in serves no document for (a foreign or unusable address).
    void addListEntry(const std::string& qjName, const std::string& dllUrl);
    std::string documentUrl(const std::string& name) const;
    // The text of a document as the service holds it: Base64 of the UTF-8 JSON text.
    static std::string toDocument(const nlohmann::ordered_json& document);

    // The release that the application update request names; the version is sent as given
    // (the client drops "V" and "v").
    void setRelease(const std::string& version, const std::string& describe);
    // The installer address that the release names; empty: the stand-in's own installer.
    void setReleaseFileUrl(const std::string& url);
    void setInstaller(const std::string& bytes);
    bool loadInstaller(const std::string& path);
    std::string installerUrl() const;

    // Puts a fault on an endpoint; for Endpoint::Document, name selects one document (empty: all;
    // a fault on one document wins over the one on all). False when the fault does not apply.
    bool setFault(Endpoint endpoint, const UpdateFault& fault, const std::string& document = {});
    void clearFaults();

    std::vector<UpdateRequest> requests() const;
    // The recorded requests to one path.
    std::vector<UpdateRequest> requests(const std::string& path) const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether a host text names the loopback interface ("localhost", 127.0.0.0/8, "::1").
bool isLoopbackHost(const std::string& host);

} // namespace molv::sim
