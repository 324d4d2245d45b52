// The tools page's text print test: the printer is asked which command language it speaks (or not,
// for the models that take one fixed ZPL label), and the operator's text goes out in that form.
// No widgets: the page passes its values in.
#pragma once
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv::text_print {

using Json = nlohmann::ordered_json;

// The page's values at the press of "send".
struct TextPrintInput {
    QString font; // the selected entry of the font list as the printer listed it; empty: none
    QString text; // the test text, line breaks included
    QString charset; // "gbk" or "uft-8"; empty: none chosen
    Json functionConfig; // the current model's FunctionParam
};

// The model whose printers are asked for their command language.
inline constexpr const char* kAskingModel = "WQ-K810ZEN";
inline constexpr int kLanguageQueryTries = 10;

// True when PrintTestText's FunctionType is the asking model (a missing one is any other model).
bool isAskingModel(const Json& functionConfig);

// The test text cut at every line feed (a trailing one leaves an empty last line).
QStringList textLines(const QString& text);

// The labels, as command text before encoding.
QString testTextPrintByZPL(const QString& font, const QString& text);
QString testTextPrintByCPCL(const QString& text);
QString plainTextForm(const QString& text);
// The one ZPL label of every other model: ^CI14 for "gbk", ^CI28 for "uft-8".
QString fixedZplForm(const QString& font, const QString& text, const QString& charset);

// The printer's answer to the command-language query (getkey 312, key type 1, length 1), without
// surrounding white space; none when no reply came or the service refused the exchange.
QCoro::Task<std::optional<QString>> getCommonType(QString handle, int tryTime = kLanguageQueryTries);

// Encodes the command text once in the character set (promise::strToHexStr) and writes it. The
// outcome is the write's own: {"code": 0} when the service took it; otherwise its code (-1 when no
// reply came) and in "msg" the text the operator sees for it.
QCoro::Task<Json> writeForm(QString handle, QString command, QString charset);

// The asking model: the form of the printer's language, or nothing sent for an unknown answer
// (then {"code": -1, "msg": ...} as well).
QCoro::Task<Json> testTextPrintByK810ZEN(QString handle, TextPrintInput input);
QCoro::Task<Json> testTextPrintByuR2KAnduM6B(QString handle, TextPrintInput input);

// The translation key of the first of the press's checks that fails (font, text, character set,
// in this order); empty when the print may go.
QString missingInput(const TextPrintInput& input);

// What a print ended with: the printer it went to and the outcome of its form (as writeForm's).
struct PrintOutcome {
    qint64 id = 0;
    Json result;
};
// The re-open, then the print on the first selected printer; none when no printer was left.
QCoro::Task<std::optional<PrintOutcome>> printOnFirst(TextPrintInput input);

} // namespace molv::text_print
