// Failures the simulated device service can be told to produce, per operation and per printer.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace molv::sim {

struct Fault {
    enum class Kind {
        Delay, // answer normally after delayMs
        NoReply, // send nothing for delayMs (past the client's timeout), then cut the connection
        CutOff, // send the headers of a reply, then close the connection
        HttpStatus, // answer with httpStatus and no reply object
        Code, // answer 200 with code and msg; the operation does not run
        NonJson, // answer 200 with body, which is not a JSON object
        Garbled, // run the operation, then answer 200 with body in place of its reply
        Drop, // read the whole request, then close the connection without a byte of a reply
    };
    Kind kind = Kind::Code;
    std::string funcname{}; // empty: every operation
    std::string printer{}; // a printer's fixture id; empty: every request
    int count = -1; // how many matching requests it hits, then it is gone; -1: no limit
    int delayMs = 0;
    int httpStatus = 500;
    int code = 0;
    std::string msg{};
    std::string body = "<html>busy</html>";
    // A certificate step's name ("wifi_client_key", ...): the rule hits only the payload that follows
    // the printer's do of that name; empty: any request.
    std::string armed{};
    // A "& V1" command's verb and its first argument or key id ("getval printer_status",
    // "setkey 101"): the rule hits only a request that carries it; empty: any request.
    std::string command{};
};

// The control endpoint's form: {"kind": "delay"|"no_reply"|"cut_off"|"http_status"|"code"|"non_json"|
// "garbled"|"drop", "funcname", "printer", "armed", "command", "count", "delay_ms", "status", "code", "msg",
// "body"}. Throws on a bad form.
Fault faultFromJson(const nlohmann::ordered_json& j);

} // namespace molv::sim
