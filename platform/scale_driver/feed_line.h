// One line of the simulated scale's feed: a JSON object that says what changed on the scale, such
// as {"load": "1.5"}, {"load": 0.25, "unit": "kg"} or {"status": "unstable"}.
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace molv::scale {

struct FeedUpdate {
    std::optional<double> load; // a JSON number or a decimal text
    std::optional<QString> unit;
    std::optional<QString> status;
};

// Nothing when the line is not such an object or a known key has the wrong type; *error says why.
std::optional<FeedUpdate> parseFeedLine(const QByteArray& line, QString* error = nullptr);

} // namespace molv::scale
