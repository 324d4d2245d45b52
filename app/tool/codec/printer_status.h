// Decoding of a printer's status reply (5-byte and 20-byte forms) into translated condition texts.
// Pure and thread-safe: the status-check worker calls them with its own translation function.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace molv::printer_info {

using Translate = std::function<QString(const QString& key)>;

// The translator of the process (safe from any thread).
const Translate& defaultTranslate();
// Gives every key as itself, ended by ",": decoding with it and taking shortStatus gives the key of
// a printer's short status, which is what the device state stores, so that what is shown follows
// a change of language.
const Translate& keyTranslate();

// The 5-byte form (a condition is active when its bit is 0); the empty text unless there are
// exactly 5 parts of one or two hex digits each. No active condition gives the text of "normal".
QString setPrinterErrorStatus5(const QStringList& parts, const Translate& translate = defaultTranslate());
// The 20-byte form (active when the bit is 1); the same rules for 20 parts.
QString setPrinterErrorStatus20(const QStringList& parts, const Translate& translate = defaultTranslate());
// A status reply's hex text split at single blanks: 20 or 5 parts decoded as above, any other count
// the empty text; the text of "normal" comes back as the text of "connected".
QString analysisPrinterStatusValue(const QString& data, const Translate& translate = defaultTranslate());

// A printer's short status: the text before the first "," (after keyTranslate: the key of the first
// active condition, or of "connected" or "normal").
QString shortStatus(const QString& decoded);

} // namespace molv::printer_info
