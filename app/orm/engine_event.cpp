/*
 * Turns one line of the engine's JSON log into an event and prints events on the console. Blank
 * lines are dropped first, then lines that are not JSON objects become errors, and only then are
 * the fields, the level and the message read. Start-up and a taken port are recognised by the
 * opening words of the message.
 */
#include "app/orm/engine_event.h"

#include "app/tool/console.h"
#include "app/tool/json_read.h"

#include <nlohmann/json.hpp>

namespace molv {

using json = nlohmann::ordered_json;

std::optional<EngineEvent> parseEngineLine(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    EngineEvent event;
    json j = json_read::parse(trimmed);
    if (j.is_discarded() || !j.is_object()) {
        event.kind = EngineEvent::Kind::Error;
        event.message = QStringLiteral("The query engine wrote a line that is not a JSON object");
        return event;
    }
    auto fields = j.find("fields");
    // A JSON object without a "fields" object yields no event at all, unlike text that is not
    // JSON.
    if (fields == j.end() || !fields->is_object()) return std::nullopt;
    // Checked before the message is read, so a query event leaves with an empty message and no
    // query text in it.
    if (fields->contains("query")) {
        event.kind = EngineEvent::Kind::Query;
        return event;
    }
    const QString level = j.contains("level") && j["level"].is_string()
                              ? QString::fromStdString(j["level"].get<std::string>()).trimmed().toLower()
                              : QString();
    // A missing or unknown level falls through to Info.
    event.kind = level == QLatin1String("warn")    ? EngineEvent::Kind::Warn
                 : level == QLatin1String("error") ? EngineEvent::Kind::Error
                                                   : EngineEvent::Kind::Info;
    if (fields->contains("message") && (*fields)["message"].is_string())
        event.message = QString::fromStdString((*fields)["message"].get<std::string>());
    event.portTaken = event.message.startsWith(QLatin1String("Could not listen on the requested port"));
    if (event.message.startsWith(QLatin1String("Started query engine http server")) && fields->contains("port")) {
        const json& port = (*fields)["port"];
        bool ok = false;
        // The port may come as a number or as text: 5000 and "5000" both give 5000. The value
        // counts only when ok is set, so text such as "x" leaves startedPort empty instead of
        // reporting port 0.
        int value = port.is_number_integer() ? json_read::int32(port).value_or(0)
                    : port.is_string()       ? QString::fromStdString(port.get<std::string>()).toInt(&ok)
                                             : 0;
        if (port.is_number_integer()) ok = json_read::int32(port).has_value();
        if (ok) event.startedPort = value;
    }
    return event;
}

void printEngineEvent(const EngineEvent& event) {
    if (event.kind == EngineEvent::Kind::Query) return;
    console::print(event.message);
}

} // namespace molv
