// Serving the device-service protocol for the simulated printers.
#include "platform/device_service/device_simulator.h"

#include "platform/device_service/printer_fixture.h"
#include "platform/os/exclusive_port.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>

#ifndef _WIN32
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace molv::sim {

using nlohmann::ordered_json;

namespace {
ordered_json reply(int code, const std::string& msg, const std::string& printerid = {}, ordered_json data = "",
                   ordered_json custom = ordered_json::object()) {
    // ordered_json keeps insertion order, so the fields go out in the order they are set here.
    ordered_json r;
    r["code"] = code;
    r["data"] = std::move(data);
    r["msg"] = msg;
    r["printerid"] = printerid;
    r["custom"] = std::move(custom);
    return r;
}

// Numbers become their JSON text, so a port sent as 9100 or as "9100" compares equal in
// findForOpen. Anything else, including a missing key, reads as an empty string.
std::string text(const ordered_json& j, const char* key) {
    if (!j.is_object() || !j.contains(key)) return {};
    const auto& v = j.at(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return {};
}

int integer(const ordered_json& j, const char* key, int fallback) {
    // A string such as "1" or a fraction is not an integer here and gives the fallback.
    if (!j.is_object() || !j.contains(key) || !j.at(key).is_number_integer()) return fallback;
    return j.at(key).get<int>();
}

// Handles look like the service's GUIDs; a counter keeps them unique for the simulator's lifetime.
std::string makeHandle(unsigned long long n) {
    // The counter is padded to 12 hex digits, so 1 ends in 000000000001. Even a full 64-bit value
    // of 16 digits fits the buffer.
    char buf[48];
    std::snprintf(buf, sizeof buf, "{5e1f0000-0000-4000-8000-%012llx}", n);
    return buf;
}

// The library writes a reply after every handler and gives a handler no socket, so a connection to
// drop is found among the process's descriptors by its two ports and shut down before the library
// writes: the client sees it close without a byte. False when it cannot be found.
bool shutDownConnection(int localPort, int remotePort) {
#ifdef _WIN32
    (void)localPort;
    (void)remotePort;
    return false;
#else
    // Ports are stored in network byte order, and ntohs makes them comparable with the host-order
    // numbers passed in. The -1 for other address families matches no real port.
    const auto portOf = [](const sockaddr_storage& a) {
        if (a.ss_family == AF_INET) return static_cast<int>(ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port));
        if (a.ss_family == AF_INET6) return static_cast<int>(ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port));
        return -1;
    };
    const auto isTheConnection = [&](int fd) {
        sockaddr_storage self{}, peer{};
        socklen_t selfSize = sizeof self, peerSize = sizeof peer;
        // The listening socket shares the local port but has no peer, so getpeername fails on it
        // and it cannot be shut down by mistake.
        return getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfSize) == 0 &&
               getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 && portOf(self) == localPort &&
               portOf(peer) == remotePort;
    };
    // The descriptor numbers are collected before they are tested, so the directory iterator's own
    // descriptor is closed by the time the sockets are examined.
    std::vector<int> fds;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) fds.push_back(std::stoi(name));
    }
    // Without a /proc/self/fd to list, the first 4096 numbers are tried. Those that are not open
    // sockets simply fail getsockname.
    if (fds.empty())
        for (int fd = 0; fd < 4096; ++fd) fds.push_back(fd);
    for (const int fd : fds) {
        if (isTheConnection(fd)) return ::shutdown(fd, SHUT_RDWR) == 0;
    }
    return false;
#endif
}

// The library always answers; a body that never comes makes it drop the connection right after the
// headers.
void cutAfterHeaders(httplib::Response& res) {
    // The headers promise 64 bytes, and the provider returns false before writing one, which makes
    // the library abandon the response.
    res.set_content_provider(64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
}

// dispatch answers 604 for a name that is neither in this list nor handled before it. A new
// operation that works on an open printer has to be added here as well as there.
const std::vector<std::string> kHandleOperations = {
    "PrinterClose",          "SetDelayTime",        "WriteData",     "WriteAndReadData_Value_Key",
    "WriteAndReadDataExist", "WriteAndReadDataEOF", "ReadDataExist", "GetProcess",
    "FileDownLoad"};
} // namespace

DeviceSimulator::DeviceSimulator(std::vector<Printer> printers) : DeviceSimulator(std::move(printers), Options{}) {}

DeviceSimulator::DeviceSimulator(std::vector<Printer> printers, Options options)
    : options_(std::move(options)), printers_(std::move(printers)) {}

DeviceSimulator::~DeviceSimulator() {
    // The server thread must be joined before the members go, because destroying a joinable
    // std::thread terminates the process.
    stop();
}

bool DeviceSimulator::isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    unsigned a, b, c, d;
    char extra;
    if (std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4) return false;
    return a == 127 && b < 256 && c < 256 && d < 256;
}

int DeviceSimulator::start() {
    // A second start while running changes nothing and returns the port already bound.
    if (server_) return port_;
    if (!isLoopbackHost(options_.host)) throw std::runtime_error("not a loopback host: " + options_.host);
    if (options_.host == "localhost") options_.host = "127.0.0.1";
    {
        // A previous stop leaves stopping_ set. Without this reset, every simulated delay after a
        // restart would end at once.
        std::lock_guard lock(stopMutex_);
        stopping_ = false;
    }
    server_ = std::make_unique<httplib::Server>();
    const size_t threads = static_cast<size_t>(std::max(1, options_.threads));
    // The library takes ownership of the pool returned here. A delayed or unanswered request
    // occupies one of its threads for the whole wait, so the thread count limits how many can wait
    // side by side.
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_->set_keep_alive_timeout(options_.keepAliveSeconds);
    // Headers and body go out in two writes: without this, Nagle holds the body back for the
    // client's delayed ACK and every exchange pays some 40 ms.
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_max_count(100);
    // The protocol itself has a single path, and funcname in the body selects the operation. The
    // two /_sim paths steer the simulator and are not recorded as requests.
    server_->Post("/", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    server_->Post("/_sim/fault", [this](const httplib::Request& req, httplib::Response& res) { control(req, res); });
    server_->Post("/_sim/printer",
                  [this](const httplib::Request& req, httplib::Response& res) { changePrinter(req, res); });
    // The library listens with a backlog of five: a fleet's connect opens a thousand connections
    // at once, and those beyond the backlog would wait out the kernel's SYN retries. A second
    // listen() on the bound socket widens it.
    socket_t listening = INVALID_SOCKET;
    server_->set_socket_options([&listening](socket_t sock) {
        molv::os::exclusivePortOptions(sock);
        listening = sock;
    });
    // Port 0 lets the system choose a free port, which start then returns. With a fixed port a
    // failed bind becomes -1, so both branches report failure through port_ <= 0.
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port(options_.host);
    } else {
        port_ = server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
    }
    // The previous callback refers to the local variable listening, which ends with this function,
    // so the server must not keep it.
    server_->set_socket_options(molv::os::exclusivePortOptions<socket_t>);
    if (port_ > 0 && listening != INVALID_SOCKET) ::listen(listening, SOMAXCONN);
    if (port_ <= 0) {
        server_.reset();
        port_ = 0;
        throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
    }
    // The flag is shared because the thread outlives this function. It ends the wait below if the
    // listening loop returns before is_running() was ever seen as true.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([server = server_.get(), ended] {
        server->listen_after_bind();
        *ended = true;
    });
    // The library's stop() does nothing until its loop runs, so a stop right after start would hang.
    while (!server_->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

void DeviceSimulator::stop() {
    if (!server_) return;
    {
        // The flag is set under the mutex the waiters use, so a thread about to wait cannot miss
        // the notification.
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    // Handlers sleeping in a simulated delay must wake before the join, since the listening loop
    // finishes only after its worker threads do. Otherwise stop would last as long as the longest
    // delay.
    stopCv_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    // The thread uses a raw pointer to the server, so the server is released only after the join.
    server_.reset();
}

bool DeviceSimulator::waitUnlessStopped(int ms) {
    std::unique_lock lock(stopMutex_);
    // True means the full time passed, false that stop() cut it short. The predicate also makes a
    // wait begun after stop() return at once, and a negative time counts as zero.
    return !stopCv_.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)), [this] { return stopping_; });
}

void DeviceSimulator::addPrinter(Printer printer) {
    std::lock_guard lock(mutex_);
    // Growing the vector can move the printers, so a Printer pointer is valid only while mutex_ is
    // held.
    printers_.push_back(std::move(printer));
}

std::vector<std::string> DeviceSimulator::printerIds() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const auto& p : printers_) ids.push_back(p.id);
    return ids;
}

Printer DeviceSimulator::printer(const std::string& id) const {
    std::lock_guard lock(mutex_);
    // Returns a copy, which later requests do not change.
    if (const Printer* p = byId(id)) return *p;
    throw std::out_of_range("no simulated printer " + id);
}

void DeviceSimulator::updatePrinter(const std::string& id, const std::function<void(Printer&)>& change) {
    std::lock_guard lock(mutex_);
    Printer* p = byId(id);
    if (!p) throw std::out_of_range("no simulated printer " + id);
    // The callback runs with mutex_ held, so a request sees either none or all of its changes. It
    // must not keep the reference.
    change(*p);
}

std::string DeviceSimulator::handleOf(const std::string& id) const {
    std::lock_guard lock(mutex_);
    auto it = openHandle_.find(id);
    return it == openHandle_.end() ? std::string() : it->second;
}

std::vector<RecordedRequest> DeviceSimulator::requests() const {
    std::lock_guard lock(mutex_);
    // The copy is made under the lock because server threads append to and trim the original.
    return {requests_.begin(), requests_.end()};
}

std::vector<RecordedRequest> DeviceSimulator::requests(const std::string& funcname) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    std::copy_if(requests_.begin(), requests_.end(), std::back_inserter(out),
                 [&](const RecordedRequest& r) { return r.funcname == funcname; });
    return out;
}

void DeviceSimulator::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void DeviceSimulator::addFault(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void DeviceSimulator::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

Printer* DeviceSimulator::byId(const std::string& id) {
    auto it = std::find_if(printers_.begin(), printers_.end(), [&](const Printer& p) { return p.id == id; });
    return it == printers_.end() ? nullptr : &*it;
}

const Printer* DeviceSimulator::byId(const std::string& id) const {
    // The const_cast only reuses the search above, which modifies nothing, and the result is const
    // again.
    return const_cast<DeviceSimulator*>(this)->byId(id);
}

// The open parameters name a printer by connection: USB by serial number (any attached one when
// none is given), a serial port by its name in "type", a network printer by address and port.
Printer* DeviceSimulator::findForOpen(const ordered_json& params) {
    const std::string type = text(params, "type");
    const std::string sn = text(params, "sn");
    for (auto& p : printers_) {
        if (type == "USB") {
            if (p.kind == PrinterKind::Usb && (sn.empty() || p.sn == sn)) return &p;
        } else if (type == "NET") {
            if (isNet(p.kind) && p.ip == text(params, "ip") && std::to_string(p.port) == text(params, "port"))
                return &p;
        } else if (p.kind == PrinterKind::Com && !type.empty() && p.serialPort == type) {
            return &p;
        }
    }
    return nullptr;
}

std::optional<Fault> DeviceSimulator::takeFault(const RecordedRequest& r, const std::string& armed) {
    // A command is written as its verb, a blank and its first argument, or its key id if it has a
    // tail and no arguments. A setkey without arguments for key 101 is matched by "setkey 101".
    const auto carries = [&r](const std::string& command) {
        return std::any_of(r.commands.begin(), r.commands.end(), [&command](const V1Command& c) {
            const std::string what = !c.args.empty() ? c.args.front() : c.hasTail ? std::to_string(c.keyId) : "";
            return c.verb + ' ' + what == command;
        });
    };
    // Faults are tried in the order they were added, and the first match wins. An empty field in a
    // fault matches every request.
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (!it->funcname.empty() && it->funcname != r.funcname) continue;
        if (!it->printer.empty() && it->printer != r.printer) continue;
        if (!it->armed.empty() && it->armed != armed) continue;
        if (!it->command.empty() && !carries(it->command)) continue;
        // The copy must precede the erase, which destroys the entry. A count of 2 serves two
        // requests and is then removed, while a count of 0 or less stays until clearFaults.
        Fault f = *it;
        if (it->count > 0 && --it->count == 0) faults_.erase(it);
        return f;
    }
    return std::nullopt;
}

void DeviceSimulator::record(const RecordedRequest& r) {
    requests_.push_back(r);
    // The oldest record goes first once the limit is passed, and a limit of 0 keeps everything.
    // The caller holds mutex_.
    if (options_.maxRecords && requests_.size() > options_.maxRecords) requests_.pop_front();
}

void DeviceSimulator::control(const httplib::Request& req, httplib::Response& res) {
    try {
        const auto j = ordered_json::parse(req.body);
        // A body that is not an object makes value() throw, so it ends in the 400 below like a
        // syntax error.
        if (j.value("clear", false))
            clearFaults();
        else
            addFault(faultFromJson(j));
        res.set_content(R"({"ok":true})", "application/json");
    } catch (const std::exception& e) {
        res.status = 400;
        res.set_content(ordered_json{{"ok", false}, {"error", e.what()}}.dump(), "application/json");
    }
}

void DeviceSimulator::changePrinter(const httplib::Request& req, httplib::Response& res) {
    try {
        const auto j = ordered_json::parse(req.body);
        const std::string id = j.at("id").get<std::string>();
        // Both fields are read and checked before the printer is touched, so a bad value in either
        // leaves it unchanged. An unknown id makes updatePrinter throw and is answered with 400 as
        // well.
        std::optional<Bytes> status;
        if (j.contains("status")) status = parseBytes(j["status"].get<std::string>(), id + " status");
        const std::optional<bool> attached =
            j.contains("attached") ? std::optional<bool>(j["attached"].get<bool>()) : std::nullopt;
        updatePrinter(id, [&](Printer& p) {
            if (status) p.status = *status;
            if (attached) p.attached = *attached;
        });
        res.set_content(R"({"ok":true})", "application/json");
    } catch (const std::exception& e) {
        res.status = 400;
        res.set_content(ordered_json{{"ok", false}, {"error", e.what()}}.dump(), "application/json");
    }
}

// A request is parsed, matched with a fault and recorded in one locked step, then delayed or
// failed without the lock, and finally dispatched under the lock again. Because the lock is free
// in between, a waiting request does not block the others, and dispatch has to look the handle up
// afresh.
void DeviceSimulator::serve(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r;
    r.received = std::chrono::steady_clock::now();
    // Stays true when there is no data text at all; only text that cannot be read as hex clears
    // it.
    bool dataValid = true;
    try {
        r.body = ordered_json::parse(req.body);
    } catch (const nlohmann::json::exception&) {
        r.body = nullptr;
    }
    if (!r.body.is_object()) {
        {
            // Even an unreadable request is recorded, but no fault can apply to it.
            std::lock_guard lock(mutex_);
            record(r);
        }
        res.set_content(reply(603, "request is not a JSON object").dump(), "application/json; charset=utf-8");
        return;
    }
    r.funcname = text(r.body, "funcname");
    r.handle = text(r.body, "printerid");
    r.params = r.body.contains("params") && r.body["params"].is_object() ? r.body["params"] : ordered_json::object();
    if (r.params.contains("data") && r.params["data"].is_string()) {
        const std::string data = r.params["data"].get<std::string>();
        if (auto units = parseHexUnits(data)) {
            r.units = std::move(*units);
            r.commands = parseV1Commands(r.units);
        } else {
            dataValid = false;
        }
        if (r.funcname == "WriteData")
            r.numMatches = r.params.contains("num") && r.params["num"].is_number_integer() &&
                           r.params["num"].get<long long>() == hexByteCount(data);
    }

    std::optional<Fault> fault;
    {
        std::lock_guard lock(mutex_);
        // An open carries no handle yet, so its printer is found from the connection parameters.
        // Every other request is traced through its handle, and an unknown handle leaves the
        // printer empty, so faults tied to a printer do not match.
        if (r.funcname == "PrinterOpen") {
            if (const Printer* p = findForOpen(r.params)) r.printer = p->id;
        } else if (auto it = handles_.find(r.handle); it != handles_.end()) {
            r.printer = it->second;
        }
        // The certificate step this request answers, if the printer is waiting for one.
        Printer* armedPrinter = nullptr;
        if (r.funcname == "WriteAndReadDataExist" && !r.printer.empty()) {
            Printer* p = byId(r.printer);
            if (p && !p->armedCertificate.empty()) armedPrinter = p;
        }
        fault = takeFault(r, armedPrinter ? armedPrinter->armedCertificate : std::string());
        // A delayed or garbled request still reaches dispatch and takes effect, so it does not
        // count as faulted. The other kinds answer without running anything.
        r.faulted = fault && fault->kind != Fault::Kind::Delay && fault->kind != Fault::Kind::Garbled;
        r.dropped = fault && fault->kind == Fault::Kind::Drop;
        // A refused payload is gone as well: the printer waits for the next do.
        if (r.faulted && armedPrinter) armedPrinter->armedCertificate.clear();
        record(r);
    }

    if (fault) {
        switch (fault->kind) {
        case Fault::Kind::Delay:
            // When stop() ends the delay, the handler leaves without dispatching, so the request
            // changes no printer.
            if (!waitUnlessStopped(fault->delayMs)) return;
            break;
        case Fault::Kind::Drop:
            if (shutDownConnection(req.local_port, req.remote_port)) return;
            // Not found: the nearest that the library allows.
            std::fprintf(stderr, "kwd-sim: no connection to drop found; cut after the headers\n");
            cutAfterHeaders(res);
            return;
        case Fault::Kind::NoReply:
            // A delay of 0 or less means 30 seconds here. The result is ignored because the
            // connection is cut in either case.
            waitUnlessStopped(fault->delayMs > 0 ? fault->delayMs : 30000);
            cutAfterHeaders(res);
            return;
        case Fault::Kind::CutOff: cutAfterHeaders(res); return;
        case Fault::Kind::HttpStatus:
            res.status = fault->httpStatus;
            // A redirect status needs a target, or a client that follows redirects would have
            // nowhere to go.
            if (res.status >= 300 && res.status < 400) res.set_header("Location", "/_sim/redirected");
            res.set_content("simulated failure", "text/plain");
            return;
        case Fault::Kind::Code:
            res.set_content(reply(fault->code, fault->msg, r.handle).dump(), "application/json; charset=utf-8");
            return;
        case Fault::Kind::NonJson: res.set_content(fault->body, "text/plain"); return;
        case Fault::Kind::Garbled: break;
        }
    }

    ordered_json answer;
    {
        std::lock_guard lock(mutex_);
        answer = dispatch(r, dataValid);
    }
    // The request has already run at this point, and only its answer is replaced. The client
    // cannot read the result although the printer's state may have changed.
    if (fault && fault->kind == Fault::Kind::Garbled) {
        res.set_content(fault->body, "text/plain");
        return;
    }
    res.set_content(answer.dump(), "application/json; charset=utf-8");
}

// Expects mutex_ to be held. Functions that need no handle come first; the rest must pass the
// checks for a known name, a valid handle and an attached printer, in that order, before anything
// runs.
ordered_json DeviceSimulator::dispatch(const RecordedRequest& r, bool dataValid) {
    const std::string& f = r.funcname;
    const ordered_json& params = r.params;
    if (f == "PrinterOpen") return openPrinter(params);
    if (f == "GetUseablePrinterList") {
        ordered_json list = ordered_json::array();
        // Only printers with an open handle are listed, in the order of printers_.
        for (const auto& p : printers_)
            if (auto it = openHandle_.find(p.id); it != openHandle_.end())
                list.push_back({{"guid", it->second}, {"name", p.name}, {"sn", p.sn}});
        return reply(0, "success", {}, "", {{"printerlist", list}});
    }
    if (f == "GetPrinterList") return printerList(text(params, "type"));
    if (f == "BroadcastSend") {
        if (!dataValid) return reply(-30, "ERROR_INVALID_DATA");
        receiveBroadcast(text(params, "data"));
        return reply(0, "success");
    }
    if (f == "BroadcastRecv") {
        // Data type 1 collects the printers found by a search, and one search serves one
        // collection: the exchange clears the flag, so a second call gets an empty list. Other
        // types take the waiting texts, oldest first, one per call.
        if (integer(params, "datatype", 0) == 1) {
            // Printers answer the search only: without one there is nothing to collect.
            const bool searched = std::exchange(searchSent_, false);
            return reply(0, "success", {}, "", {{"printerlist", searched ? broadcastList() : ordered_json::array()}});
        }
        std::string received;
        if (!broadcastTexts_.empty()) {
            received = broadcastTexts_.front();
            broadcastTexts_.erase(broadcastTexts_.begin());
        }
        return reply(0, "success", {}, received);
    }
    if (std::find(kHandleOperations.begin(), kHandleOperations.end(), f) == kHandleOperations.end())
        return reply(604, "unknown function: " + f, r.handle);

    // The lookup goes from handle to id to printer. A handle retired by a later open is no longer
    // in handles_ and gets -308.
    Printer* p = handles_.count(r.handle) ? byId(handles_.at(r.handle)) : nullptr;
    if (!p) return reply(-308, "ERROR_INVALID_HANDLE", r.handle);
    // A printer taken off its cable or network answers nothing but the close of its handle.
    if (!p->attached && f != "PrinterClose") return reply(-311, "ERROR_OPEN_FAIL", r.handle);
    if (f == "PrinterClose") {
        // Both maps describe the same open handle, so they must be changed together, here and in
        // openPrinter.
        handles_.erase(r.handle);
        openHandle_.erase(p->id);
        return reply(0, "success", r.handle);
    }
    if (f == "SetDelayTime") return reply(0, "success", r.handle);
    if (f == "GetProcess") {
        Download& d = p->download;
        std::string value = d.path.empty() ? "0" : "100";
        int code = 0;
        // Scripted steps take precedence over the computed progress, one per poll. A step of "100"
        // with code 0 also completes a running download, so that the printer's state agrees with
        // what the client was told.
        if (!p->processSteps.empty()) {
            const ProcessStep step = p->processSteps.front();
            p->processSteps.pop_front();
            if (d.active && step.value == "100" && step.code == 0) p->finishDownload();
            return reply(0, "success", r.handle, "", {{"value", step.value}, {"code", step.code}});
        }
        if (d.active) {
            ++d.polls;
            // With downloadPolls at 3, the polls answer 33, 66 and 100. The first two carry code
            // 702 and the third code 0, after finishing the download. A setting of 0 counts as 1
            // and finishes on the first poll.
            const int total = std::max(1, p->downloadPolls);
            value = std::to_string(std::min(100, d.polls * 100 / total));
            if (d.polls >= total)
                p->finishDownload();
            else
                code = 702;
        }
        return reply(0, "success", r.handle, "", {{"value", value}, {"code", code}});
    }
    if (f == "FileDownLoad") {
        const std::string path = text(params, "path");
        std::error_code ec;
        // The file must exist on the machine the simulator runs on. A failed check leaves an
        // earlier download as it was.
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return reply(-20, "ERROR_OPEN_FILE", r.handle);
        // The new download replaces the old one, and its poll count starts at zero.
        p->download = Download{true, 0, text(params, "type"), text(params, "method"), path};
        return reply(0, "success", r.handle);
    }
    if (f == "ReadDataExist") return reply(0, "success", r.handle, toHex(p->takePending()));

    // The write operations: the printer runs what it received; the read-back ones answer its output.
    if (!dataValid) return reply(-30, "ERROR_INVALID_DATA", r.handle);
    if (f == "WriteData" && !r.numMatches) return reply(-1, "ERROR_INVALID_PARAMS", r.handle);
    // Old output is dropped before the new commands run, so the answer does not mix the two.
    // WriteData ignores the parameter.
    if (f != "WriteData" && integer(params, "clearbuffer", 0) == 1) p->pending.clear();
    p->receiveRaw(rawBytes(r.units));
    // A printer waiting for a certificate takes this payload as that certificate, so commands
    // parsed from it are not executed. The name is copied first, so the error message does not
    // depend on what takeCertificate leaves in the field.
    if (f == "WriteAndReadDataExist" && !p->armedCertificate.empty()) {
        const std::string name = p->armedCertificate;
        if (!p->takeCertificate(r.units)) return reply(-30, "ERROR_INVALID_DATA: no PEM block for " + name, r.handle);
        return reply(0, "success", r.handle);
    }
    try {
        for (const auto& c : r.commands) p->execute(c);
    } catch (const CommandRefused& e) {
        // The commands before the refused one have run, as on a printer that stops at a bad command.
        return reply(-30, std::string("ERROR_INVALID_DATA: ") + e.what(), r.handle);
    }
    // WriteData does not return the output. It stays pending until a read or a read-back write
    // collects it.
    if (f == "WriteData") return reply(0, "success", r.handle);
    return reply(0, "success", r.handle, toHex(p->takePending()));
}

ordered_json DeviceSimulator::openPrinter(const ordered_json& params) {
    Printer* p = findForOpen(params);
    // A known but detached printer is answered like an unknown one.
    if (!p || !p->attached) {
        if (text(params, "type") == "USB") return reply(-372, "ERROR_USB_NOT_FOUND");
        return reply(-311, "ERROR_OPEN_FAIL");
    }
    // Every open hands out a new handle and retires the old one; opening an open printer says so.
    const bool wasOpen = openHandle_.count(p->id) != 0;
    if (wasOpen) handles_.erase(openHandle_[p->id]);
    const std::string handle = makeHandle(nextHandle_++);
    handles_[handle] = p->id;
    openHandle_[p->id] = handle;
    return wasOpen ? reply(715, "ERROR_ALREADY_EXIST", handle) : reply(0, "success", handle);
}

ordered_json DeviceSimulator::printerList(const std::string& type) const {
    ordered_json list = ordered_json::array();
    // "usb" must match exactly, while the network kinds are searched for within the text, so a
    // type naming both net(label) and net(pos) lists both.
    const bool usb = type == "usb";
    const bool label = type.find("net(label)") != std::string::npos;
    const bool pos = type.find("net(pos)") != std::string::npos;
    if (!usb && !label && !pos) return reply(-1, "ERROR_INVALID_PARAMS");
    for (const auto& p : printers_) {
        if (!p.attached) continue;
        if (usb && p.kind == PrinterKind::Usb) {
            // USB entries carry no address, port or firmware, unlike the network entries below.
            list.push_back({{"sn", p.sn}, {"name", p.name}});
        } else if ((label && p.kind == PrinterKind::NetLabel) || (pos && p.kind == PrinterKind::NetPos)) {
            list.push_back({{"name", p.name}, {"sn", p.sn}, {"ip", p.ip}, {"port", p.port}, {"fw", p.firmware}});
        }
    }
    return reply(0, "success", {}, "", {{"printerlist", list}});
}

} // namespace molv::sim
