// The application versions that the help page compares: the update service's text and the one the
// application reports, and the update service's reply that offers a version.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace molv::app_version {

// The text with every "V" and "v" removed, as the page shows the latest version.
QString withoutV(const QString& version);

// Whether `latest` is a newer version than `current`: the dotted parts compare as numbers, part by
// part (1.9.0 < 1.10.0; a missing part counts as 0), after "V"/"v" are dropped and anything from
// "+" on is ignored. A part that is not a number makes the offer not newer.
bool isNewer(const QString& current, const QString& latest);

// What the update check's reply offers.
struct Offer {
    QString version; // without "V" and "v"
    QString fileUrl; // the installer's address, as the service gave it
    QStringList describeLines; // the description split at blanks; none without one
};
// Throws std::runtime_error when the body is not a JSON object whose "data" object has the texts
// "version" and "file_url".
Offer readOffer(const QByteArray& body);

} // namespace molv::app_version
