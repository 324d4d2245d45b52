// The application versions that the help page compares: the update service's text and the one the
// application reports.
#pragma once
#include <QString>

namespace molv::app_version {

// The text with every "V" and "v" removed, as the page shows the latest version.
QString withoutV(const QString& version);

// Whether `latest` is a newer version than `current`: the dotted parts compare as numbers, part by
// part (1.9.0 < 1.10.0; a missing part counts as 0), after "V"/"v" are dropped and anything from
// "+" on is ignored. A part that is not a number makes the offer not newer.
bool isNewer(const QString& current, const QString& latest);

} // namespace molv::app_version
