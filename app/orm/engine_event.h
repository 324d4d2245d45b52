// The event stream of an engine link: the engine's standard-output lines and the client's own events.
// Query events carry query texts and parameters (passwords among them) and are never printed.
#pragma once
#include <QString>
#include <optional>

namespace molv {

struct EngineEvent {
    enum class Kind { Query, Info, Warn, Error };
    Kind kind = Kind::Info;
    QString message;
    // For the engine's start-up line: the port that it names.
    std::optional<int> startedPort;
    // For the engine's line that it could not listen: another program holds the port.
    bool portTaken = false;
};

// One line of the engine's standard output; nothing for an empty line. A line that is not JSON is an
// error event that says so without repeating the line.
std::optional<EngineEvent> parseEngineLine(const QByteArray& line);

// Prints information, warning and error events on the console; query events are dropped.
void printEngineEvent(const EngineEvent& event);

} // namespace molv
