// The progress of one file transfer to one printer; a progress row shows its value.
#pragma once
#include <QString>

namespace molv {

struct ProgressFile {
    QString name; // the printer's name, or empty
    double progressValue = 0; // percent, 0 to 100
    bool inProgress = false; // set while the transfer runs
    QString printerId; // the printer's service handle
    QString type; // the kind of download, such as "firmware", or empty
    QString failure; // that the transfer failed and why, as the operator reads it; empty while it has not
};

} // namespace molv
