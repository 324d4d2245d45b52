// A printer row of the store, as the device list and the device link read it. Nullable columns are
// optional; ids are 64-bit like every store integer.
#pragma once
#include <QString>
#include <optional>

namespace molv {

struct TbDevice {
    qint64 id = 0;
    qint64 groupId = 0;
    QString name;
    std::optional<qint64> status;
    QString model;
    qint64 interface = 0; // 0 USB, 1 serial port, 2 and 3 network
    std::optional<QString> sn;
    std::optional<QString> version;
    std::optional<QString> serialNumber; // serial port name
    std::optional<qint64> baudRate;
    std::optional<QString> parityCheck;
    std::optional<QString> stopBit;
    std::optional<QString> ip;
    std::optional<QString> port;
    std::optional<QString> lpt;
};

} // namespace molv
