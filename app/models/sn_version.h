// A printer's identity read at connection time. No serial number is read, so it stays empty.
#pragma once
#include <QString>

namespace molv {

struct SnVersion {
    QString serialNo;
    QString version; // empty when reading the firmware version failed
    bool operator==(const SnVersion&) const = default;
};

} // namespace molv
