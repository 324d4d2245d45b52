// The stand-in for the local device service: JSON over HTTP on a loopback port, answering every
// operation for a set of simulated printers, recording what each printer received and failing on demand.
#pragma once
#include "platform/device_service/broadcast_frame.h"
#include "platform/device_service/fault.h"
#include "platform/device_service/printer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace molv::sim {

// One request as the service received it, with its "data" decoded.
struct RecordedRequest {
    std::string funcname;
    std::string handle; // the request's printerid
    std::string printer; // fixture id of the printer it addressed; empty when none
    nlohmann::ordered_json body;
    nlohmann::ordered_json params;
    Units units; // "data" decoded, one entry per hex token
    std::vector<V1Command> commands;
    bool numMatches = true; // WriteData: "num" is the data's hex digit count halved
    bool faulted = false; // a fault rule answered instead of the operation
    bool dropped = false; // the connection was closed without a reply (Fault::Kind::Drop)
    std::chrono::steady_clock::time_point received{}; // when the whole request had arrived
};

class DeviceSimulator {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0; // 0: any free port
        int threads = 16; // enough for a UI's and a worker's connections plus a batch of five
        int keepAliveSeconds = 1; // an idle keep-alive connection holds a thread
        size_t maxRecords = 0; // 0: keep every request; else only the latest ones
    };

    explicit DeviceSimulator(std::vector<Printer> printers = {});
    DeviceSimulator(std::vector<Printer> printers, Options options);
    ~DeviceSimulator();
    DeviceSimulator(const DeviceSimulator&) = delete;
    DeviceSimulator& operator=(const DeviceSimulator&) = delete;

    // Binds and starts serving; returns the port. Throws std::runtime_error for a non-loopback host or
    // a port that cannot be bound.
    int start();
    // Stops serving; requests held by a delay or a missing reply are released.
    void stop();
    int port() const { return port_; }
    std::string host() const { return options_.host; }

    void addPrinter(Printer printer);
    std::vector<std::string> printerIds() const;
    Printer printer(const std::string& id) const; // a copy; throws std::out_of_range
    void updatePrinter(const std::string& id, const std::function<void(Printer&)>& change);
    // The handle the printer is open under, or the empty text.
    std::string handleOf(const std::string& id) const;

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& funcname) const;
    void clearRequests();

    void addFault(Fault fault);
    void clearFaults();

    // The next BroadcastRecv with data type 0 answers this text (unless a BroadcastSend comes first).
    void queueBroadcastText(std::string text);

    // What the printer answers to the settings frame with this packet number, once: no echo, or a
    // stale one (the previous packet number with the serial number).
    enum class EchoScript { None, Stale };
    void scriptEcho(int packet, EchoScript script);
    // Every BroadcastSend that was not the search, parsed or with the reason it was ignored.
    std::vector<ReceivedFrame> broadcastFrames() const;

    static bool isLoopbackHost(const std::string& host);

private:
    void serve(const httplib::Request& req, httplib::Response& res);
    void control(const httplib::Request& req, httplib::Response& res);
    // POST /_sim/printer {"id", "status" (hex bytes), "attached"}: the printer changes as a real
    // one would (a new condition, unplugged or plugged in again).
    void changePrinter(const httplib::Request& req, httplib::Response& res);
    nlohmann::ordered_json dispatch(const RecordedRequest& r, bool dataValid);
    nlohmann::ordered_json openPrinter(const nlohmann::ordered_json& params);
    nlohmann::ordered_json printerList(const std::string& type) const;
    nlohmann::ordered_json broadcastList() const;
    void receiveBroadcast(const std::string& data); // with mutex_ held
    Printer* findForOpen(const nlohmann::ordered_json& params);
    Printer* byId(const std::string& id);
    const Printer* byId(const std::string& id) const;
    std::optional<Fault> takeFault(const RecordedRequest& r, const std::string& armed);
    bool waitUnlessStopped(int ms);
    void record(const RecordedRequest& r); // with mutex_ held

    Options options_;
    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::vector<Printer> printers_;
    std::map<std::string, std::string> handles_; // handle -> printer id
    std::map<std::string, std::string> openHandle_; // printer id -> handle
    unsigned long long nextHandle_ = 1;
    std::deque<RecordedRequest> requests_;
    std::vector<Fault> faults_;
    std::vector<std::string> broadcastTexts_; // echoes waiting for a BroadcastRecv of data type 0
    bool searchSent_ = false; // the last BroadcastSend was the search: data type 1 lists the printers
    std::map<int, EchoScript> echoScripts_;
    std::vector<ReceivedFrame> broadcastFrames_;

    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
};

} // namespace molv::sim
