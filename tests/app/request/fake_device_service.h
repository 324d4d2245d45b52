// A scripted stand-in for the local device service, for the transport tests: answers chosen bodies
// and statuses in order, delays, cuts replies after their headers and counts requests per path.
// It runs in-process on 127.0.0.1, port 0, and points the settings at itself.
#pragma once
#include "platform/engine/settings.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace molv::test {

class FakeDeviceService {
public:
    struct Answer {
        Answer() = default;
        Answer(int status, std::string body, int delayMs = 0, bool cut = false, std::string location = {})
            : status(status), body(std::move(body)), delayMs(delayMs), cut(cut), location(std::move(location)) {}
        int status = 200;
        std::string body;
        int delayMs = 0; // wait before answering (ended early when the fake stops)
        bool cut = false; // send the headers and part of the body, then drop the connection
        std::string location; // a Location header, for redirects
    };

    static Answer json(const nlohmann::ordered_json& reply) { return Answer{200, reply.dump()}; }
    static Answer status(int code) { return Answer{code, "{\"code\":0}"}; }

    FakeDeviceService() {
        // One request per connection: no idle keep-alive connection holds up stop().
        server_.set_keep_alive_max_count(1);
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); };
        server_.Post(".*", handler);
        server_.Get(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only ends a server that has started listening.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Settings::instance().setDeviceService(QStringLiteral("127.0.0.1"), port_);
    }

    ~FakeDeviceService() { stop(); }

    // Stops serving: later requests are refused.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

    int port() const { return port_; }

    // Answers in this order; after the last one, the default answer.
    void queue(Answer a) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(a));
    }
    void setDefault(Answer a) {
        std::lock_guard lock(mutex_);
        default_ = std::move(a);
    }

    int count(const std::string& path = "/") const {
        std::lock_guard lock(mutex_);
        const auto it = counts_.find(path);
        return it == counts_.end() ? 0 : it->second;
    }
    // The bodies posted to "/", as they came.
    std::vector<std::string> bodies() const {
        std::lock_guard lock(mutex_);
        return bodies_;
    }
    std::string lastBody() const {
        std::lock_guard lock(mutex_);
        return bodies_.empty() ? std::string() : bodies_.back();
    }
    nlohmann::ordered_json lastRequest() const { return nlohmann::ordered_json::parse(lastBody()); }
    std::string lastContentType() const {
        std::lock_guard lock(mutex_);
        return contentType_;
    }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        Answer a;
        {
            std::unique_lock lock(mutex_);
            ++counts_[req.path];
            if (req.path == "/") {
                bodies_.push_back(req.body);
                contentType_ = req.get_header_value("Content-Type");
            }
            if (!queue_.empty()) {
                a = queue_.front();
                queue_.pop_front();
            } else {
                a = default_;
            }
            if (a.delayMs > 0) wake_.wait_for(lock, std::chrono::milliseconds(a.delayMs), [this] { return stopping_; });
        }
        res.status = a.status;
        if (!a.location.empty()) res.set_header("Location", a.location);
        if (a.cut) {
            const std::string body = a.body;
            res.set_content_provider(body.size() + 100, "application/json",
                                     [body](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write(body.data(), body.size() / 2);
                                         return false;
                                     });
            return;
        }
        res.set_content(a.body, "application/json");
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<Answer> queue_;
    Answer default_{200, "{\"code\":0,\"msg\":\"ok\"}"};
    std::map<std::string, int> counts_;
    std::vector<std::string> bodies_;
    std::string contentType_;
};

} // namespace molv::test
