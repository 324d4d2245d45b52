/*
 * Turns configuration sections, printer replies and typed or imported text into values that can be
 * shown or sent, keeping nothing between calls but constant tables. A kind from fileKinds carries
 * the list name that picks its row in methodTable, and downloadPlan uses the section's
 * FunctionType to pick the cell in that row. Printer replies are read by parseStoredList and
 * parseImageKeys, while imageKeyNumber limits a key to the range coverImgID can encode for the
 * image commands. Where a function returns an optional, none means refused input, and an empty
 * list or text is a valid answer.
 */
#include "app/system_setting/tools/tools_rules.h"

#include "app/tool/codec/hex_transfer.h"
#include "app/tool/json_read.h"
#include "platform/os/gbk.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <array>
#include <map>

namespace molv::tools_rules {

namespace {

struct MethodCell {
    const char* method;
    int prefix;
};

// By FunctionType 1 to 9.
const std::map<QString, std::vector<MethodCell>>& methodTable() {
    // The position in a row is FunctionType - 1, so order matters and repeated names are distinct:
    // for "bitmaps", 3 gives "bin" with prefix 1 and 4 gives "bin" with prefix 0. Inserting a cell
    // shifts the later numbers, including the customType and defaultType held in fileKinds.
    static const std::map<QString, std::vector<MethodCell>> table = {
        {QStringLiteral("bitmaps"),
         {{"common", 0},
          {"file", 0},
          {"bin", 1},
          {"bin", 0},
          {"zpl", 0},
          {"filebmp", 1},
          {"filebmp", 0},
          {"diy", 0},
          {"posPrinter", 0}}},
        {QStringLiteral("labels"), {{"file", 1}, {"file", 0}, {"bin", 1}, {"bin", 0}, {"diy", 0}}},
        {QStringLiteral("autoform"), {{"file", 1}, {"file", 0}, {"diy", 0}}},
        {QStringLiteral("fonts"), {{"file", 0}, {"bin", 0}, {"diy", 0}}},
    };
    return table;
}

// A section that is not an object has no members to find, so it also yields the fallback.
int intOf(const nlohmann::ordered_json& section, const char* key, int fallback) {
    const auto it = section.find(key);
    if (it == section.end()) return fallback;
    return json_read::int32(*it).value_or(fallback);
}

QString textOf(const nlohmann::ordered_json& section, const char* key) {
    const auto it = section.find(key);
    if (it == section.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

bool isHexByte(const QString& token) {
    static const QRegularExpression byte(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    return byte.match(token).hasMatch();
}

} // namespace

const QList<FileKind>& fileKinds() {
    // The last two numbers are customType and defaultType, both 1-based positions in the kind's
    // methodTable row: for "bitmaps", 8 is the "diy" cell and 5 is "zpl".
    static const QList<FileKind> kinds = {
        {QStringLiteral("picture"), QStringLiteral("图片"), QStringLiteral("ImageDownloadParam"),
         QStringLiteral("bitmaps"), QStringLiteral("image"), 8, 5},
        {QStringLiteral("template"), QStringLiteral("模板"), QStringLiteral("TemplateDownloadParam"),
         QStringLiteral("labels"), QStringLiteral("template"), 5, 2},
        {QStringLiteral("autoTemple"), QStringLiteral("自动模板"), QStringLiteral("AutoTemplateDownloadParam"),
         QStringLiteral("autoform"), QStringLiteral("auto template"), 3, 2},
        {QStringLiteral("vectorParam"), QStringLiteral("字体下载"), QStringLiteral("VectorParam"),
         QStringLiteral("fonts"), QStringLiteral("vector font"), 3, 2},
    };
    return kinds;
}

// The pointer refers into the static list, so callers may keep it but do not own it; an unknown
// value gives null.
const FileKind* kindByFileType(const QString& fileType) {
    for (const FileKind& k : fileKinds())
        if (k.fileType == fileType) return &k;
    return nullptr;
}

const FileKind* kindByList(const QString& listName) {
    for (const FileKind& k : fileKinds())
        if (k.listName == listName) return &k;
    return nullptr;
}

bool isEnabled(const nlohmann::ordered_json& fileConfig, const FileKind& kind) {
    if (!fileConfig.is_object()) return false;
    const auto section = fileConfig.find(kind.section.toStdString());
    if (section == fileConfig.end() || !section->is_object()) return false;
    const auto flag = section->find("IsEnable");
    // The type is tested before the read because get<bool> throws on a value of another type.
    return flag != section->end() && flag->is_boolean() && flag->get<bool>();
}

bool restartAsked(const nlohmann::ordered_json& section) {
    const nlohmann::ordered_json flag = memberOf(section, "isRestart");
    return flag.is_boolean() && flag.get<bool>();
}

QStringList parseStoredList(const QString& listName, const QString& dataHex) {
    if (dataHex.isEmpty() || dataHex == QLatin1String("00")) return {};
    const QString text = hex_transfer::hexToString(dataHex);
    if (listName == QLatin1String("bitmaps")) {
        static const std::array<QLatin1String, 5> pictures = {QLatin1String(".BMP"), QLatin1String(".PNG"),
                                                              QLatin1String(".JPG"), QLatin1String(".JPEG"),
                                                              QLatin1String(".GIF")};
        QStringList out;
        for (const QString& part : text.split(u',')) {
            // A name with a character outside ASCII is dropped whole, whatever its extension.
            if (std::any_of(part.begin(), part.end(), [](QChar c) { return c.unicode() >= 128; })) continue;
            const QString upper = part.toUpper();
            // The extension may stand anywhere in the name and in either case:
            // "logo.bmp,readme.txt" keeps only "logo.bmp", with its spelling unchanged.
            if (std::any_of(pictures.begin(), pictures.end(), [&](QLatin1String p) { return upper.contains(p); }))
                out << part;
        }
        return out;
    }
    if (text.isEmpty() || text == QLatin1String(" ")) return {};
    // Empty parts are kept, so "a,,b" gives three entries, the middle one empty.
    return text.split(u',');
}

std::optional<DownloadPlan> downloadPlan(const FileKind& kind, const nlohmann::ordered_json& section) {
    int functionType = intOf(section, "FunctionType", 0);
    if (functionType == 0) functionType = kind.defaultType;
    // Throws when the kind's list name has no row, so a new kind needs one in methodTable too.
    const auto& cells = methodTable().at(kind.listName);
    DownloadPlan plan;
    plan.type = kind.sentType;
    plan.packageSize = intOf(section, "PackageLength", 0);
    // Checked after the default is applied, so this catches negative numbers and those past the
    // row's end, such as 6 for "labels".
    if (functionType < 1 || functionType > static_cast<int>(cells.size())) {
        if (kind.listName != QLatin1String("fonts")) return std::nullopt;
        plan.method = QStringLiteral("file");
        return plan;
    }
    const MethodCell& cell = cells[static_cast<size_t>(functionType - 1)];
    plan.method = QLatin1String(cell.method);
    plan.prefixEnable = cell.prefix;
    if (functionType == kind.customType) {
        plan.preMethod = intOf(section, "pre_method", 0);
        // The configured value counts from 0 and the sent one from 1; a missing value therefore
        // gives 1, the same as the plan's default.
        plan.downloadMethod = intOf(section, "download_method", 0) + 1;
        plan.binParam = textOf(section, "bin_param");
        plan.afterCmd = textOf(section, "after_cmd");
    }
    return plan;
}

// Expects 0 to 99: 7 becomes "07" and then "30 37", 42 becomes "34 32". Only the first two
// characters are encoded, so 123 would give the code of 12.
QString coverImgID(int number) {
    const QString digits =
        number >= 0 && number < 10 ? QStringLiteral("0") + QString::number(number) : QString::number(number);
    return QStringLiteral("%1 %2")
        .arg(digits.at(0).unicode(), 2, 16, QLatin1Char('0'))
        .arg(digits.at(1).unicode(), 2, 16, QLatin1Char('0'));
}

QString deleteImageCommand(int number) {
    return QStringLiteral("1d 28 4c 04 00 30 42 ") + coverImgID(number);
}

QString printImageCommand(int number, ImagePosition position) {
    // Indexed by the value of ImagePosition, so the entries must stay in the enum's order: left,
    // centre, right.
    static const std::array<const char*, 3> alignments = {"1b 61 30", "1b 61 31", "1b 61 32"};
    return QLatin1String(alignments[static_cast<size_t>(position)]) + QStringLiteral(" 1d 28 4c 06 00 30 45 ") +
           coverImgID(number) + QStringLiteral(" 01 01 0d 0a 1d 56 42 00");
}

std::optional<int> imageKeyNumber(const QString& key) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
    if (!digits.match(key).hasMatch()) return std::nullopt;
    return key.toInt();
}

std::optional<QStringList> parseImageKeys(const QString& dataHex) {
    if (!dataHex.startsWith(QLatin1String("37 72 40"))) return std::nullopt;
    const QStringList tokens = dataHex.split(u' ');
    QStringList keys;
    if (tokens.size() <= 4) return keys;
    // Starts after the three header tokens and stops before the last token, which is neither read
    // nor checked. "37 72 40 30 31 30 32 00" has 8 tokens, so i takes 3 and 5 and the keys are
    // "01" and "02".
    for (qsizetype i = 3; i < tokens.size() - 2; i += 2) {
        if (!isHexByte(tokens[i]) || !isHexByte(tokens[i + 1])) return std::nullopt;
        QByteArray pair;
        pair.append(static_cast<char>(tokens[i].toInt(nullptr, 16)));
        pair.append(static_cast<char>(tokens[i + 1].toInt(nullptr, 16)));
        keys << QString::fromUtf8(pair);
    }
    return keys;
}

// "1D  28" becomes "1d 28", but "1d28" is refused because its single token has four digits. Blank
// input gives an empty text, not none.
std::optional<QString> normaliseHexInput(const QString& text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList tokens = text.split(space, Qt::SkipEmptyParts);
    for (const QString& t : tokens)
        if (!isHexByte(t)) return std::nullopt;
    return tokens.join(u' ').toLower();
}

std::optional<QString> importedText(const QByteArray& bytes, int sendFormat, const QString& loadingMode) {
    QString text;
    if (sendFormat == 1) {
        std::optional<QString> decoded;
        if (loadingMode == QLatin1String("gbk")) {
            decoded = os::gbkToUtf8(bytes);
        } else {
            // Stateless makes a sequence cut off at the end of the file an error instead of being
            // held back for a next call.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // The conversion runs when the result is assigned to a QString, so hasError has to be
            // asked after this line.
            const QString t = utf8(bytes);
            if (!utf8.hasError()) decoded = t;
        }
        if (!decoded) return std::nullopt;
        text = *decoded;
    } else {
        // Lines of a fixed width: a text block is laid out again on every edit, and one block of
        // a megabyte's hex would make each key press wait for it.
        QByteArray hex = bytes.toHex(' ');
        constexpr qsizetype kLine = 3 * kHexBytesPerLine;
        // Overwrites the blank after each 16th byte, at index 47, 95 and so on, so the length
        // stays the same. The last byte has no separator, hence 32 bytes (95 characters) get one
        // line break and none at the end. normaliseHexInput splits at these breaks as at blanks.
        for (qsizetype at = kLine - 1; at < hex.size(); at += kLine) hex[at] = '\n';
        text = QString::fromLatin1(hex);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace molv::tools_rules
