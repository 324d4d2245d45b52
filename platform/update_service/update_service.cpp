/*
 * Simulates an update service over HTTP on a loopback address: a list of documents, the documents,
 * release details and an installer, plus control routes that set and clear faults. The handlers of
 * the four data routes record the request, copy what they need from shared state under a mutex,
 * take the fault due for their endpoint and hand both to one function that sends the normal or the
 * spoiled reply. The server runs on its own thread from start to stop, while callers change its
 * data through the same mutex.
 */
#include "platform/update_service/update_service.h"

#include "platform/os/exclusive_port.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

namespace molv::sim {

namespace {

using Json = nlohmann::ordered_json;

// Names and release texts may hold bytes that are not UTF-8; the replace handler substitutes them
// where the default one would throw.
std::string dumpJson(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string base64(const std::string& bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes form one 24-bit number that is cut into four 6-bit indexes, so "Man" becomes
        // "TWFu".
        const unsigned v =
            (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) | std::uint8_t(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte left over gives two characters and two pads ("M" is "TQ=="), two bytes give three
    // and one pad ("Ma" is "TWE=").
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned v = (std::uint8_t(bytes[i]) << 16) | (two ? std::uint8_t(bytes[i + 1]) << 8 : 0);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += two ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Names may hold anything a test hands in ("/", "..", blanks): every byte outside the unreserved
// set is escaped so that the address always leads back to the document route.
std::string percentEncode(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Bytes above 127 may be negative as char, which isalnum does not accept and which would
        // break the shift below. A "/" is 0x2F and comes out as "%2F".
        const auto u = std::uint8_t(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

std::string toLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Damages the middle third of a text so that a complete reply still carries an unusable body:
// for a document the marks are outside the Base64 alphabet, for an installer the bytes differ.
std::string damage(std::string content, bool document) {
    if (content.empty()) return document ? "*" : std::string(1, '\xff');
    // Nine bytes have positions 3 to 5 changed. The max() makes sure that a single byte is changed
    // too, where 1 * 2 / 3 would leave an empty range.
    const std::size_t from = content.size() / 3;
    const std::size_t to = std::max(from + 1, content.size() * 2 / 3);
    for (std::size_t i = from; i < to && i < content.size(); ++i)
        content[i] = document ? '*' : char(~std::uint8_t(content[i]));
    return content;
}

bool readFile(const std::filesystem::path& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The reply a request would get without a fault; answer() derives the spoiled ones from it.
struct Reply {
    std::string body;
    std::string contentType;
};

} // namespace

// The name must be passed in lower case, as record() stores the keys that way. An absent header
// and an empty one look the same.
std::string UpdateRequest::header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    // Dotted IPv4 with four decimal parts, the first one 127.
    int parts = 0;
    int first = -1;
    std::size_t pos = 0;
    // The comparison includes the end position, so an empty host or the empty part after a
    // trailing dot, as in "127.0.0.1.", still gets a turn and is refused.
    while (pos <= host.size()) {
        // Without a further dot find() gives npos, and the minimum makes the last part run to the
        // end of the text.
        const std::size_t dot = std::min(host.find('.', pos), host.size());
        const std::string part = host.substr(pos, dot - pos);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        // The limit of three digits checked above keeps this conversion from overflowing.
        const int value = std::stoi(part);
        if (value > 255) return false;
        if (parts == 0) first = value;
        ++parts;
        pos = dot + 1;
    }
    // Short forms are refused: "127.1" has only two parts. Names other than localhost fail at the
    // digit test and are not resolved.
    return parts == 4 && first == 127;
}

struct UpdateService::Impl {
    httplib::Server server;
    std::thread thread;
    // Set when the accept loop returns, so that start() does not wait forever for a server that
    // failed to run.
    std::atomic<bool> listenEnded{false};
    std::string host = "127.0.0.1";
    int port = 0;

    // Handler threads read the documents, release data, installer and faults while callers change
    // them, so these are used under this lock.
    mutable std::mutex mutex;
    std::condition_variable stopCv;
    bool stopping = false;
    std::vector<std::pair<std::string, std::string>> documents; // name, served text; list order
    std::vector<std::pair<std::string, std::string>> extraEntries;
    std::string releaseVersion = "V1.0.1";
    std::string releaseDescribe = "Fixes";
    std::string releaseFileUrl;
    // No value means the route answers 404; an installer set to zero bytes is still served.
    std::optional<std::string> installer;
    std::map<Endpoint, UpdateFault> faults;
    std::map<std::string, UpdateFault> documentFaults;
    std::vector<UpdateRequest> recorded;

    std::string base() const {
        const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
        return "http://" + shown + ":" + std::to_string(port);
    }

    void record(const httplib::Request& req) {
        UpdateRequest r{req.method, req.path, req.body, {}};
        for (const auto& [name, value] : req.headers) {
            // The library adds these four itself to describe the connection; the client did not
            // send them.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
                continue;
            // Header names are case-insensitive in HTTP, so they are stored in one case for
            // lookup.
            r.headers.emplace(toLower(name), value);
        }
        std::lock_guard lock(mutex);
        recorded.push_back(std::move(r));
    }

    // The fault for this request, used up by one when it counts requests.
    UpdateFault takeFault(Endpoint endpoint, const std::string& document) {
        std::lock_guard lock(mutex);
        const auto use = [](auto& map, const auto& key) {
            auto it = map.find(key);
            if (it == map.end()) return std::optional<UpdateFault>();
            UpdateFault fault = it->second;
            // The copy above is taken before the entry may be erased. With times 2 the first
            // request leaves 1, the second removes the entry and the third gets a normal reply; -1
            // is not counted down.
            if (it->second.times > 0 && --it->second.times == 0) map.erase(it);
            return std::optional<UpdateFault>(fault);
        };
        if (endpoint == Endpoint::Document) {
            // A fault set for this document goes first and is the only one used up. The one for
            // the whole endpoint keeps its count and applies once the other is gone.
            if (auto fault = use(documentFaults, document)) return *fault;
        }
        return use(faults, endpoint).value_or(UpdateFault{});
    }

    bool isStopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    // Waits out a delay; a stop ends the wait early.
    void pause(int ms) {
        std::unique_lock lock(mutex);
        // Waiting releases the mutex, so other requests go on meanwhile. If a stop has already
        // been asked for, the condition is true and there is no wait.
        stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    std::string listBody(bool empty) const {
        Json list = Json::array();
        if (!empty) {
            std::lock_guard lock(mutex);
            // The addresses are built under the lock, which works because base() and
            // percentEncode() do not take it.
            for (const auto& [name, content] : documents)
                list.push_back({{"qj_name", name}, {"dll_url", base() + "/configs/" + percentEncode(name) + ".dll"}});
            for (const auto& [name, url] : extraEntries) list.push_back({{"qj_name", name}, {"dll_url", url}});
        }
        // The list sits inside a data object and is an empty array, not absent, when there is
        // nothing to list.
        return dumpJson({{"data", {{"list", list}}}});
    }

    // Answers with the normal reply or with what the fault asks for.
    void answer(httplib::Response& res, Endpoint endpoint, const UpdateFault& fault, const Reply& normal) {
        // Kinds that break out share the set_content at the end; those that return have already
        // built their own reply.
        switch (fault.kind) {
        case UpdateFaultKind::None:
        case UpdateFaultKind::EmptyList: // already in the body
        case UpdateFaultKind::NoData:
        case UpdateFaultKind::NoVersion:
        case UpdateFaultKind::NoFileUrl: break;
        case UpdateFaultKind::NoSize: {
            // The library calls the provider after the handler has returned, when the normal reply
            // is gone, so the provider shares ownership of a copy.
            const auto body = std::make_shared<std::string>(normal.body);
            res.set_chunked_content_provider(normal.contentType, [body](std::size_t offset, httplib::DataSink& sink) {
                // Two pieces, so that the client sees progress without a total.
                const std::size_t half = std::max<std::size_t>(1, body->size() / 2);
                // The offset counts the bytes already sent. An odd length takes a third piece: 5
                // bytes go as 2, 2 and 1, and the call after the last byte ends the body.
                if (offset < body->size()) {
                    sink.write(body->data() + offset, std::min(half, body->size() - offset));
                } else {
                    sink.done();
                }
                return true;
            });
            return;
        }
        case UpdateFaultKind::Endless: {
            // The start of the normal body (a client sees a reply of the kind it asked for), then
            // blanks, which keep a JSON text open forever.
            const auto start = std::make_shared<std::string>(normal.body.substr(0, normal.body.size() / 2));
            // A trickle (a pause before each piece) comes a few bytes at a time.
            const auto blanks = std::make_shared<std::string>(fault.delayMs > 0 ? 16 : std::size_t{64} * 1024, ' ');
            // Copied by value, because the fault behind the reference does not outlive the
            // handler.
            const int pauseMs = fault.delayMs;
            res.set_chunked_content_provider(
                normal.contentType, [this, start, blanks, pauseMs](std::size_t offset, httplib::DataSink& sink) {
                    // The first piece goes out without a pause. A stop cuts the pause short, and
                    // the check after it ends the reply, so that stop() is not held up in join().
                    if (offset > 0 && pauseMs > 0) pause(pauseMs);
                    if (isStopping()) return false;
                    // A body of fewer than two bytes has an empty first half. Blanks then go
                    // first, since an empty piece would leave the offset at 0. A failed write, as
                    // when the client has gone, ends the reply.
                    const std::string& piece = offset == 0 && !start->empty() ? *start : *blanks;
                    return sink.write(piece.data(), piece.size());
                });
            return;
        }
        case UpdateFaultKind::Gzip:
            // Sent as it is: the header alone makes a client that did not ask for it refuse the reply.
            res.set_header("Content-Encoding", "gzip");
            break;
        // The handler itself waits, so the headers are held back along with the body.
        case UpdateFaultKind::Delay: pause(fault.delayMs); break;
        case UpdateFaultKind::ServerError:
            res.status = 500;
            res.set_content(R"({"error":"simulated failure"})", "application/json");
            return;
        case UpdateFaultKind::OtherSuccess:
            res.status = fault.status;
            if (fault.status != 204) res.set_content(normal.body, normal.contentType);
            return;
        case UpdateFaultKind::BadJson:
            // A JSON object cut in half is never JSON; a document gets valid Base64 of text that is not.
            res.set_content(endpoint == Endpoint::Document ? base64("{\"ModelList\": [ not json")
                                                           : normal.body.substr(0, normal.body.size() / 2),
                            normal.contentType);
            return;
        case UpdateFaultKind::Truncated: {
            const auto body = std::make_shared<std::string>(normal.body);
            res.set_content_provider(body->size(), normal.contentType,
                                     [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // Half the announced length, then the connection is dropped.
                                         if (offset == 0 && body->size() > 1)
                                             sink.write(body->data(), body->size() / 2);
                                         // Returning false aborts the transfer: of 100 announced
                                         // bytes the client has received at most 50. A body of one
                                         // byte is announced but not sent.
                                         return false;
                                     });
            return;
        }
        case UpdateFaultKind::Corrupt:
            res.set_content(damage(normal.body, endpoint == Endpoint::Document), normal.contentType);
            return;
        }
        res.set_content(normal.body, normal.contentType);
    }

    static bool parseBody(const httplib::Request& req, httplib::Response& res, Json* body) {
        *body = Json::parse(req.body, nullptr, false);
        // With exceptions off, text that is not JSON parses to a discarded value, which is no
        // object either, so one test covers both cases. On false the response is already filled in
        // and the caller only has to return.
        if (body->is_object()) return true;
        res.status = 400;
        res.set_content(R"({"error":"the body must be a JSON object"})", "application/json");
        return false;
    }

    void routes() {
        server.set_tcp_nodelay(true); // no Nagle wait between the headers and the body
        server.Post(R"(/api/annex\.molv_link/molvLinkDllList)",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        record(req);
                        Json body;
                        // A malformed request is recorded but returns before takeFault(), so it
                        // uses up no counted fault.
                        if (!parseBody(req, res, &body)) return;
                        // Taken before the body is built, because an empty list is made in
                        // listBody() and not in answer().
                        const UpdateFault fault = takeFault(Endpoint::List, {});
                        answer(res, Endpoint::List, fault,
                               {listBody(fault.kind == UpdateFaultKind::EmptyList), "application/json"});
                    });
        server.Get(R"(/configs/(.+)\.dll)", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            // The library decodes the path before matching, so this is the plain name: "a%2Fb"
            // arrives as "a/b", and the pattern lets the slash through.
            const std::string name = req.matches[1];
            std::optional<std::string> content;
            {
                // The text is copied so that the lock is released before takeFault(), which locks
                // the same non-recursive mutex, and before answer(), which may pause.
                std::lock_guard lock(mutex);
                const auto it =
                    std::find_if(documents.begin(), documents.end(), [&](const auto& d) { return d.first == name; });
                if (it != documents.end()) content = it->second;
            }
            // An unknown name gets its 404 before any fault is taken, so counted faults stay for
            // documents that exist.
            if (!content) {
                res.status = 404;
                return;
            }
            answer(res, Endpoint::Document, takeFault(Endpoint::Document, name),
                   {*content, "application/octet-stream"});
        });
        server.Post(R"(/api/upgrade\.download/appDownload)",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        record(req);
                        Json body;
                        if (!parseBody(req, res, &body)) return;
                        Json data = nullptr;
                        // A missing package name reads as null and does not match. The reply to a
                        // foreign package is still a 200, with data set to null.
                        if (body.value("app_package_name", Json()) == packageName) {
                            std::lock_guard lock(mutex);
                            data = {{"version", releaseVersion},
                                    {"describe", releaseDescribe},
                                    {"file_url", releaseFileUrl.empty() ? base() + installerPath : releaseFileUrl}};
                        }
                        const UpdateFault fault = takeFault(Endpoint::AppDownload, {});
                        Json reply = {{"data", data}};
                        if (fault.kind == UpdateFaultKind::NoData) reply.erase("data");
                        // Erasing a key from null would throw, so the field is removed only when
                        // the package matched.
                        if (fault.kind == UpdateFaultKind::NoVersion && data.is_object())
                            reply["data"].erase("version");
                        if (fault.kind == UpdateFaultKind::NoFileUrl && data.is_object())
                            reply["data"].erase("file_url");
                        answer(res, Endpoint::AppDownload, fault, {dumpJson(reply), "application/json"});
                    });
        server.Get(R"(/download/QLV_install\.exe)", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            std::optional<std::string> bytes;
            {
                std::lock_guard lock(mutex);
                bytes = installer;
            }
            if (!bytes) {
                res.status = 404;
                return;
            }
            answer(res, Endpoint::Installer, takeFault(Endpoint::Installer, {}), {*bytes, "application/octet-stream"});
        });
        server.Post(R"(/_sim/fault)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string error;
            // Unparsable text becomes a discarded value, which parseFaultRequest() refuses as not
            // being an object. Control requests are not recorded, so they do not show up in
            // requests().
            const auto request = parseFaultRequest(Json::parse(req.body, nullptr, false), &error);
            if (!request) {
                res.status = 400;
                res.set_content(dumpJson({{"error", error}}), "application/json");
                return;
            }
            // The parser has already run faultApplies(), so this goes straight to the inner
            // method.
            setFault(request->endpoint, request->fault, request->document);
            res.set_content(R"({"ok":true})", "application/json");
        });
        // Clears the faults only; documents, release data and recorded requests stay.
        server.Post(R"(/_sim/reset)", [this](const httplib::Request&, httplib::Response& res) {
            clearFaults();
            res.set_content(R"({"ok":true})", "application/json");
        });
        // Anything else is recorded too, so that a test sees a request that went astray.
        const auto unknown = [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = 404;
        };
        // The library tries patterns in the order of registration, so these must stay last or they
        // would catch the requests of the routes above.
        server.Get(".*", unknown);
        server.Post(".*", unknown);
    }

    void clearFaults() {
        std::lock_guard lock(mutex);
        faults.clear();
        documentFaults.clear();
    }

    void setFault(Endpoint endpoint, const UpdateFault& fault, const std::string& document) {
        std::lock_guard lock(mutex);
        // The kind None removes an entry instead of storing one. For a named document only its own
        // entry goes, and a fault on the whole endpoint still hits it.
        const bool none = fault.kind == UpdateFaultKind::None;
        if (endpoint == Endpoint::Document && !document.empty()) {
            if (none)
                documentFaults.erase(document);
            else
                documentFaults[document] = fault;
        } else if (none) {
            faults.erase(endpoint);
        } else {
            // Replaces an earlier fault together with what was left of its count.
            faults[endpoint] = fault;
        }
    }
};

UpdateService::UpdateService() : impl_(std::make_unique<Impl>()) {
    impl_->routes();
}

// The handlers use the Impl and its thread must be joined before both are destroyed.
UpdateService::~UpdateService() {
    stop();
}

bool UpdateService::start(const std::string& host, int port) {
    // A thread that has not been joined means an earlier start still stands, so stop() has to come
    // first.
    if (impl_->thread.joinable() || !isLoopbackHost(host)) return false;
    impl_->host = host;
    // A flag left from an earlier stop would end delays at once and break off endless replies.
    impl_->stopping = false;
    // The library's backlog of five would drop what many clients send at once: a second listen()
    // on the bound socket widens it.
    socket_t listening = INVALID_SOCKET;
    // The library runs this callback on its socket while binding, which is how the handle needed
    // for the second listen() is obtained.
    impl_->server.set_socket_options([&listening](socket_t sock) {
        molv::os::exclusivePortOptions(sock);
        listening = sock;
    });
    // Port 0 lets the system choose; the chosen port is written back to the parameter and stored
    // below, and a negative result means failure.
    const bool bound =
        port == 0 ? (port = impl_->server.bind_to_any_port(host)) >= 0 : impl_->server.bind_to_port(host, port);
    // The callback above refers to a local variable, so it is replaced before this function can
    // return, also when binding failed.
    impl_->server.set_socket_options(molv::os::exclusivePortOptions<socket_t>);
    if (!bound) return false;
    ::listen(listening, SOMAXCONN);
    impl_->port = port;
    impl_->thread = std::thread([impl = impl_.get()] {
        impl->server.listen_after_bind();
        impl->listenEnded = true;
    });
    // A stop that comes before the accept loop runs would be lost and leave the thread waiting.
    while (!impl_->server.is_running() && !impl_->listenEnded) std::this_thread::yield();
    return impl_->server.is_running();
}

void UpdateService::stop() {
    {
        // Set under the mutex, so that a handler about to wait cannot miss the wake-up between its
        // check and its sleep.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stopCv.notify_all();
    // Comes after the flag and the wake-up, so that handlers in a pause or an endless reply can
    // finish and join() returns.
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int UpdateService::port() const {
    return impl_->port;
}

// The port is known only after start(); an address taken before the first one carries port 0.
std::string UpdateService::baseUrl() const {
    return impl_->base();
}

int UpdateService::loadConfigs(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".dll") files.push_back(it->path());
    // A directory that cannot be read gives -1, an empty one 0.
    if (ec) return -1;
    // Directory order is unspecified; sorting makes the order of the served list repeatable.
    std::sort(files.begin(), files.end());
    int count = 0;
    for (const auto& file : files) {
        std::string content;
        // A file that cannot be read is skipped and left out of the count.
        if (!readFile(file, &content)) continue;
        addDocument(file.stem().string(), content);
        ++count;
    }
    return count;
}

void UpdateService::addDocument(const std::string& name, const std::string& content) {
    std::lock_guard lock(impl_->mutex);
    auto& docs = impl_->documents;
    // A known name keeps its place in the list and only its text changes. The text is served as
    // given, without encoding.
    const auto it = std::find_if(docs.begin(), docs.end(), [&](const auto& d) { return d.first == name; });
    if (it != docs.end())
        it->second = content;
    else
        docs.emplace_back(name, content);
}

void UpdateService::removeDocument(const std::string& name) {
    std::lock_guard lock(impl_->mutex);
    // A fault set for this name is kept and applies again if the document is added back.
    std::erase_if(impl_->documents, [&](const auto& d) { return d.first == name; });
}

void UpdateService::clearDocuments() {
    std::lock_guard lock(impl_->mutex);
    impl_->documents.clear();
    impl_->extraEntries.clear();
}

void UpdateService::addListEntry(const std::string& qjName, const std::string& dllUrl) {
    std::lock_guard lock(impl_->mutex);
    // The address is listed unchanged, after the documents, and repeated names are kept.
    impl_->extraEntries.emplace_back(qjName, dllUrl);
}

std::string UpdateService::documentUrl(const std::string& name) const {
    return impl_->base() + "/configs/" + percentEncode(name) + ".dll";
}

std::string UpdateService::toDocument(const nlohmann::ordered_json& document) {
    // Gives the served form, Base64 of the compact JSON text, ready for addDocument().
    return base64(dumpJson(document));
}

void UpdateService::setRelease(const std::string& version, const std::string& describe) {
    std::lock_guard lock(impl_->mutex);
    impl_->releaseVersion = version;
    impl_->releaseDescribe = describe;
}

void UpdateService::setReleaseFileUrl(const std::string& url) {
    std::lock_guard lock(impl_->mutex);
    impl_->releaseFileUrl = url;
}

void UpdateService::setInstaller(const std::string& bytes) {
    std::lock_guard lock(impl_->mutex);
    impl_->installer = bytes;
}

bool UpdateService::loadInstaller(const std::string& path) {
    std::string bytes;
    // On failure the installer set before stays in use.
    if (!std::filesystem::is_regular_file(path) || !readFile(path, &bytes)) return false;
    setInstaller(bytes);
    return true;
}

std::string UpdateService::installerUrl() const {
    return impl_->base() + installerPath;
}

bool UpdateService::setFault(Endpoint endpoint, const UpdateFault& fault, const std::string& document) {
    // A refused fault leaves the ones already set unchanged. A document name is accepted only for
    // the document endpoint.
    if (!faultApplies(endpoint, fault) || (!document.empty() && endpoint != Endpoint::Document)) return false;
    impl_->setFault(endpoint, fault, document);
    return true;
}

void UpdateService::clearFaults() {
    impl_->clearFaults();
}

std::vector<UpdateRequest> UpdateService::requests() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy made under the lock, so the caller can go through it while new requests
    // arrive.
    return impl_->recorded;
}

std::vector<UpdateRequest> UpdateService::requests(const std::string& path) const {
    std::vector<UpdateRequest> out;
    // The loop runs over a temporary copy, so moving entries out of it leaves the record intact.
    for (auto& r : requests())
        if (r.path == path) out.push_back(std::move(r));
    return out;
}

void UpdateService::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->recorded.clear();
}

} // namespace molv::sim
