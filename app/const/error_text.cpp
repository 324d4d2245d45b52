/*
 * Turns result codes into display text through two fixed tables: one maps a code to a translation
 * key, the other to a text shown as it is. The JSON overload narrows its value to int only after a
 * range check and then hands it to the int overload, which searches the translated table first.
 * Both tables are built on first use and live until the program ends, so the returned references
 * stay valid.
 */
#include "app/const/error_text.h"

#include "app/tool/console.h"
#include "platform/core/translator.h"

#include <cstdint>
#include <limits>

namespace molv::error_text {

const QHash<int, QString>& errorText() {
    // Codes above 700 are written as offsets from this base, so b + 13 is 713. The base itself has
    // no entry and ends as "unknown", as does a gap such as b + 18. Keys must stay unique, because
    // a repeated one would silently replace the earlier text.
    constexpr int b = libCustomCodeBegin;
    static const QHash<int, QString> table{
        {601, "parFailure"},
        {602, "strAnaFailure"},
        {603, "anaException"},
        {604, "requestMethodInvalid"},
        {605, "continueTraversal"},
        {606, "systemMemory"},
        {607, "parameterError"},
        {608, "interfaceNotSupported"},
        {609, "UndefinedGeneralFailure"},
        {699, "abnormal"},
        {b + 1, "working"},
        {b + 2, "begin"},
        {b + 3, "progress"},
        {b + 4, "cancel"},
        {b + 5, "restartFailed"},
        {b + 6, "downFailed"},
        {b + 7, "fileContentEmpty"},
        {b + 8, "receivedMissing"},
        {b + 9, "respondFailed"},
        {b + 10, "spaceNotEnough"},
        {b + 11, "fileDataError"},
        {b + 12, "deviceNotFound"},
        {b + 13, "illegalImage"},
        {b + 14, "alreadyExists"},
        {b + 15, "errorPrint"},
        {b + 16, "errorNofound"},
        {b + 17, "alreadyExisted"},
        {b + 31, "lengthError"},
        {b + 32, "crcCheckError"},
        {b + 33, "timeout"},
        {b + 34, "writeFail"},
        {b + 35, "failed"},
        {b + 41, "typeError"},
        {b + 42, "headerError"},
        {b + 43, "crcError"},
        {b + 44, "readError"},
        {b + 45, "checkError"},
        {b + 46, "nameMis"},
        {-1, "invalidParams"},
        {-2, "noEnoughBuffer"},
        {-3, "invalidModelType"},
        {-4, "noSupport"},
        {-6, "badHandle"},
        {-7, "noImplement"},
        {-8, "invalidModel"},
        {-9, "noMemory"},
        {-10, "noTarget"},
        {-11, "invalidEnviron"},
        {-20, "openFileError"},
        {-21, "loadImgError"},
        {-22, "imgError"},
        {-25, "imgBadSize"},
        {-30, "invalidData"},
        {-31, "openLogError"},
        {-101, "driverError"},
        {-102, "driverStateError"},
        {-301, "setPortError"},
        {-302, "nameLong"},
        {-304, "osLow"},
        {-308, "invalidHandle"},
        {-309, "noOpenPort"},
        {-310, "portAlOpen"},
        {-311, "openFail"},
        {-312, "getError"},
        {-313, "setTypeError"},
        {-321, "writeFailed"},
        {-322, "writeTimeout"},
        {-331, "configFailed"},
        {-332, "noDataRead"},
        {-341, "flushFailed"},
        {-351, "invalidBaud"},
        {-352, "invalidHand"},
        {-353, "invalidParity"},
        {-354, "invalidByteSize"},
        {-355, "invalidStopBit"},
        {-356, "invalidFlowCtrl"},
        {-361, "connectAbort"},
        {-371, "invalidUsbPath"},
        {-372, "noFoundUsb"},
        {-373, "usbBusy"},
    };
    return table;
}

const QHash<int, QString>& errorUnknown() {
    static const QHash<int, QString> table{{-7115, "printerExist"}};
    return table;
}

QString errorCode(int code) {
    console::print(QStringLiteral("code ") + QString::number(code));
    if (auto it = errorText().constFind(code); it != errorText().constEnd()) return tr(*it);
    // Code -7115 ends here and gives "printerExist" without passing through tr.
    if (auto it = errorUnknown().constFind(code); it != errorUnknown().constEnd()) return *it;
    return QStringLiteral("unknown");
}

QString errorCode(const nlohmann::ordered_json& code) {
    // Read at full width: narrowed to int, a code far outside the table would wrap onto an entry.
    if (code.is_number_unsigned()) {
        // The unsigned test comes first because is_number_integer is also true for unsigned
        // values. 4294967897 is 2 to the 32nd plus 601, so without the range check it would be
        // looked up as 601.
        const auto n = code.get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return errorCode(static_cast<int>(n));
    } else if (code.is_number_integer()) {
        const auto n = code.get<std::int64_t>();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return errorCode(static_cast<int>(n));
    }
    // Reached by an integer outside int and by a value that is no integer. The int overload prints
    // the codes it receives, so a code is printed once on either path.
    console::print(QStringLiteral("code ") + QString::fromStdString(code.dump()));
    return QStringLiteral("unknown");
}

QString errorCode715(const QString& message) {
    // The message itself serves as the translation key, except for this one text, which has a key
    // of its own. The match is exact and case-sensitive.
    if (message == QLatin1String("ERROR_ALREADY_EXIST")) return tr(QStringLiteral("errorAlreadyExist"));
    return tr(message);
}

} // namespace molv::error_text
