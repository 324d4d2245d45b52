// The tools page's pure rules: the four kinds of stored files, the reading of a listing, the
// download methods, the receipt printer's NV graphics commands and the instruction test's hex input.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv::tools_rules {

// A member of an object, null when it (or the object) is missing (json::value cannot give null).
inline nlohmann::ordered_json memberOf(const nlohmann::ordered_json& j, const std::string& key) {
    if (!j.is_object()) return nullptr;
    const auto it = j.find(key);
    return it == j.end() ? nlohmann::ordered_json() : *it;
}

// One kind of stored file, as the page and the downloads name it.
struct FileKind {
    QString key; // translation key of its label and list title
    QString fileType; // the page's own value for the kind
    QString section; // its section of the model configuration's FileParam
    QString listName; // the printer value that lists it, and the type word of its commands
    QString sentType; // "type" of the download
    int customType = 0; // the FunctionType that means the configured ("diy") method
    int defaultType = 0; // the FunctionType taken when it is missing or 0
};

// Images, templates, automatic templates and fonts, in this order.
const QList<FileKind>& fileKinds();
const FileKind* kindByFileType(const QString& fileType);
const FileKind* kindByList(const QString& listName);
// IsEnable of the kind's section; a missing section or flag is not enabled.
bool isEnabled(const nlohmann::ordered_json& fileConfig, const FileKind& kind);

// The section's isRestart: only the boolean true asks for a restart (1 or "true" do not).
bool restartAsked(const nlohmann::ordered_json& section);

// A listing's "data" as the page's list: "00" or empty is no file; images keep the names of
// picture files only; a lone blank is empty.
QStringList parseStoredList(const QString& listName, const QString& dataHex);

// What a download sends for a kind.
struct DownloadPlan {
    QString type;
    QString method;
    int prefixEnable = 0;
    int packageSize = 0;
    int preMethod = 0;
    int downloadMethod = 1;
    QString binParam;
    QString afterCmd;
};

// The method and options from the kind's section; none when its FunctionType has no method (fonts
// outside the table send "file" without prefix).
std::optional<DownloadPlan> downloadPlan(const FileKind& kind, const nlohmann::ordered_json& section);

// The NV graphics commands of a receipt printer, as hex text.
inline constexpr const char* kListImageKeys = "1d 28 4c 04 00 30 40 4b 43";
inline constexpr const char* kDeleteAllImages = "1d 28 4c 05 00 30 41 43 4c 52";
enum class ImagePosition { left, centre, right };
// The key number as the two bytes of its decimal form, a single digit with a leading 0.
QString coverImgID(int number);
QString deleteImageCommand(int number);
QString printImageCommand(int number, ImagePosition position);
// A selected key as its number: a whole number 0-99 only (a longer one would address another key).
std::optional<int> imageKeyNumber(const QString& key);
// The key code list (37 72 40, pairs, 00); none when the answer is not one or a pair is not hex.
std::optional<QStringList> parseImageKeys(const QString& dataHex);

// Typed hex as the payload: two-digit hex bytes separated by white space, in lower case with single
// blanks; none when a token is not one byte.
std::optional<QString> normaliseHexInput(const QString& text);

// An imported file as the instruction test's text: for sendFormat 1 the file decoded in the loading
// mode's character set ("gbk", else UTF-8), none when it is not text in it; otherwise its bytes as
// hex text, kHexBytesPerLine bytes to a line. CR LF becomes LF.
inline constexpr int kHexBytesPerLine = 16;
std::optional<QString> importedText(const QByteArray& bytes, int sendFormat, const QString& loadingMode);

} // namespace molv::tools_rules
