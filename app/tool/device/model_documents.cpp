#include "app/tool/device/model_documents.h"

#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents_scan.h"
#include "app/tool/json_read.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void fail(const QString& file, const QString& reason) {
    throw ConfigDocumentError((file + QStringLiteral(": ") + reason).toStdString());
}

// The value of each character at each of the four places of a group, already shifted to its bits;
// a character outside the alphabet sets bit 31 wherever it stands.
using Base64Table = std::array<std::array<std::uint32_t, 256>, 4>;
constexpr Base64Table base64Table = [] {
    Base64Table table{};
    for (auto& place : table) place.fill(0x80000000u);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint32_t i = 0; i < 64; ++i) {
        const auto c = static_cast<unsigned char>(alphabet[i]);
        table[0][c] = i << 18;
        table[1][c] = i << 12;
        table[2][c] = i << 6;
        table[3][c] = i;
    }
    return table;
}();

// Decodes Base64 text in its plain form: only the alphabet, a length that is a multiple of four and
// at most two "=" at the end. Anything else (false) is left to Qt's decoder, which knows every rule.
// `out` has room for size / 4 * 3 bytes; `decoded` is how many it holds afterwards.
bool decodePlainBase64(const char* text, std::size_t size, char* out, std::size_t& decoded) {
    if (size % 4 != 0) return false;
    std::size_t padding = 0;
    while (padding < 2 && padding < size && text[size - 1 - padding] == '=') ++padding;
    decoded = size / 4 * 3 - padding;
    auto* target = reinterpret_cast<unsigned char*>(out);
    const auto* source = reinterpret_cast<const unsigned char*>(text);
    const auto& t = base64Table;
    const auto group = [&](std::size_t i) {
        return t[0][source[i]] | t[1][source[i + 1]] | t[2][source[i + 2]] | t[3][source[i + 3]];
    };
    // Every whole group but the last is written as four bytes, the fourth overwritten by the next.
    const std::size_t groups = size / 4 - (padding ? 1 : 0);
    std::uint32_t bad = 0;
    std::size_t g = 0;
    for (; g + 2 < groups; g += 2) {
        const std::uint32_t n = group(g * 4), m = group(g * 4 + 4);
        bad |= n | m;
        const unsigned char bytes[8] = {static_cast<unsigned char>(n >> 16),
                                        static_cast<unsigned char>(n >> 8),
                                        static_cast<unsigned char>(n),
                                        static_cast<unsigned char>(m >> 16),
                                        static_cast<unsigned char>(m >> 8),
                                        static_cast<unsigned char>(m),
                                        0,
                                        0};
        std::memcpy(target + g * 3, bytes, 8);
    }
    for (; g + 1 < groups; ++g) {
        const std::uint32_t n = group(g * 4);
        bad |= n;
        const unsigned char bytes[4] = {static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 8),
                                        static_cast<unsigned char>(n), 0};
        std::memcpy(target + g * 3, bytes, 4);
    }
    if (groups > 0) {
        const std::uint32_t n = group((groups - 1) * 4);
        bad |= n;
        unsigned char* at = target + (groups - 1) * 3;
        at[0] = static_cast<unsigned char>(n >> 16);
        at[1] = static_cast<unsigned char>(n >> 8);
        at[2] = static_cast<unsigned char>(n);
    }
    if (padding) {
        const std::size_t i = size - 4;
        const std::uint32_t n = t[0][source[i]] | t[1][source[i + 1]] | (padding == 2 ? 0 : t[2][source[i + 2]]);
        bad |= n;
        unsigned char* at = target + groups * 3;
        at[0] = static_cast<unsigned char>(n >> 16);
        if (padding == 1) at[1] = static_cast<unsigned char>(n >> 8);
    }
    return (bad & 0x80000000u) == 0;
}

// A document's Base64 text decoded into `out`, which is reused from one document to the next: fresh
// memory for every file costs more than the decoding. The plain Base64 decoder would skip characters
// outside the alphabet and hand on a damaged document, so decoding aborts instead. Nothing when the
// text is not Base64; `plain` says whether the plain decoder read it (else `out` owns Qt's result).
std::optional<QByteArray> decodeDocument(const QByteArray& base64, QByteArray& out, bool& plain) {
    const auto size = static_cast<std::size_t>(base64.size());
    out.resize(qsizetype(size / 4 * 3));
    std::size_t decoded = 0;
    plain = decodePlainBase64(base64.constData(), size, out.data(), decoded);
    if (plain) return QByteArray::fromRawData(out.constData(), qsizetype(decoded));
    auto text =
        QByteArray::fromBase64Encoding(base64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!text) return std::nullopt;
    return *std::move(text);
}

// The bytes of a document's file, into `buffer`; false when it cannot be read whole.
bool readFile(const QString& path, QByteArray& buffer, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    buffer.resize(file.size());
    const qint64 read = file.read(buffer.data(), buffer.size());
    error = file.errorString();
    return read == buffer.size();
}

std::size_t textHash(const QByteArray& text) {
    return qHash(QByteArrayView(text));
}

// The parser accepts only well-formed UTF-8, so a document it accepts is UTF-8 text: the separate
// check runs only to name what is wrong with one it refuses.
bool isUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    return !utf8.hasError();
}

// The scan has refused a document that nests too deeply, so this parse fails only on a text that
// changed under the merge.
Json parseText(const char* begin, const char* end) {
    Json value = json_read::parse(begin, end);
    if (value.is_discarded()) throw ConfigDocumentError("a model document cannot be parsed");
    return value;
}

// The entries of one decoded document, `document` in merge order; throws for one that cannot be read.
model_scan::Found scanDocument(const QString& name, const QByteArray& text, std::size_t document) {
    const char* start = text.constData();
    const char* end = start + text.size();
    // The quick scan answers for a plain document; the parser decides the rest, and names the fault.
    std::optional<model_scan::Found> found = model_scan::quickScan(start, end, document);
    if (!found) {
        std::string error;
        found = model_scan::parserScan(start, end, document, error);
        if (!found) {
            if (!isUtf8(text)) fail(name, QStringLiteral("is not UTF-8 text"));
            fail(name, QStringLiteral("is not JSON: ") + QString::fromStdString(error));
        }
    }
    if (!found->rootIsObject) fail(name, QStringLiteral("is not a JSON object"));
    if (found->badEntry) fail(name, QStringLiteral("has a ModelList entry that is not an object"));
    return *std::move(found);
}

} // namespace

void ModelDocuments::check(const QString& name, const QByteArray& body) {
    const auto text =
        QByteArray::fromBase64Encoding(body, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!text) fail(name, QStringLiteral("is not Base64 text"));
    const model_scan::Found found = scanDocument(name, *text, 0);
    // A document that the merge reads but that names no model would put a family's models out of
    // reach of every later start.
    const bool usable = std::any_of(found.entries.begin(), found.entries.end(), [](const Entry& e) {
        return e.name && e.name->is_string() && !e.name->get_ref<const std::string&>().empty();
    });
    if (!usable) fail(name, QStringLiteral("has no model with a text ModelName"));
}

ModelDocuments ModelDocuments::load(const QString& folder) {
    ModelDocuments documents;
    // An empty path would name the working folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        documents.folderMissing_ = true;
        return documents;
    }
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    const auto isDocument = [](const QFileInfo& info) {
        return info.isFile() && info.fileName().endsWith(QLatin1String(".dll"), Qt::CaseSensitive);
    };
    // Only where the entries are is kept: the text of thousands of models would take more memory
    // than the rest of the console.
    QByteArray buffer, decoded;
    for (const QFileInfo& info : files) {
        if (!isDocument(info)) continue;
        const QString name = info.fileName();
        QString error;
        if (!readFile(info.filePath(), buffer, error)) fail(name, QStringLiteral("cannot be read: ") + error);
        bool plain = false;
        const std::optional<QByteArray> text = decodeDocument(buffer, decoded, plain);
        if (!text) fail(name, QStringLiteral("is not Base64 text"));
        model_scan::Found found = scanDocument(name, *text, documents.documents_.size());
        for (Entry& e : found.entries) documents.entries_.push_back(std::move(e));
        documents.documents_.push_back({info.filePath(), textHash(*text), plain ? QByteArray() : *text});
    }
    return documents;
}

ModelDocuments ModelDocuments::fromMerged(Json merged) {
    ModelDocuments documents;
    const auto list = merged.is_object() ? merged.find("ModelList") : merged.end();
    if (list != merged.end() && list->is_array()) {
        for (const Json& value : *list) {
            Entry e;
            e.parsed = value;
            if (value.is_object()) {
                const auto name = value.find("ModelName");
                if (name != value.end()) e.name = *name;
            }
            documents.entries_.push_back(std::move(e));
        }
    }
    documents.merged_ = std::move(merged);
    return documents;
}

const Json* ModelDocuments::modelName(std::size_t index) const {
    const Entry& e = entries_.at(index);
    if (e.nameIsStructured) {
        const Json& parsed = entry(index);
        return parsed.is_object() ? &parsed.at("ModelName") : nullptr;
    }
    return e.name ? &*e.name : nullptr;
}

QByteArray ModelDocuments::documentText(std::size_t index) const {
    const Document& document = documents_.at(index);
    if (!document.text.isNull()) return document.text;
    QByteArray buffer, decoded;
    QString error;
    bool plain = false;
    if (!readFile(document.path, buffer, error)) return {};
    std::optional<QByteArray> text = decodeDocument(buffer, decoded, plain);
    // A file replaced since the load (a download writes before the reload) is not the one indexed.
    if (!text || textHash(*text) != document.hash) return {};
    return plain ? decoded.left(text->size()) : *std::move(text);
}

const Json& ModelDocuments::entry(std::size_t index) const {
    const Entry& e = entries_.at(index);
    if (!e.parsed) {
        const QByteArray text = documentText(e.document);
        // An entry whose document changed reads as no entry, as an unreadable one would.
        e.parsed = text.isNull() ? Json() : parseText(text.constData() + e.begin, text.constData() + e.end);
    }
    return *e.parsed;
}

namespace {
bool named(const ModelDocuments::Entry& e, const std::string& model) {
    return e.name && e.name->is_string() && e.name->get_ref<const std::string&>() == model;
}
} // namespace

const Json* ModelDocuments::find(const std::string& model) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!named(entries_[i], model)) continue;
        const Json& found = entry(i);
        if (found.is_object()) return &found;
    }
    return nullptr;
}

std::vector<Json> ModelDocuments::entriesNamed(const std::string& model) const {
    std::vector<Json> found;
    for (const Json* e : entriesNamedInPlace(model)) found.push_back(*e);
    return found;
}

std::vector<const Json*> ModelDocuments::entriesNamedInPlace(const std::string& model) const {
    std::vector<const Json*> found;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (named(entries_[i], model) && entry(i).is_object()) found.push_back(&entry(i));
    return found;
}

const Json& ModelDocuments::merged() const {
    if (!merged_) {
        if (folderMissing_) {
            merged_ = Json::object();
        } else {
            Json models = Json::array();
            for (std::size_t i = 0; i < entries_.size(); ++i) models.push_back(entry(i));
            const QByteArray first = documents_.empty() ? QByteArray() : documentText(0);
            Json result =
                first.isNull() ? Json::object() : parseText(first.constData(), first.constData() + first.size());
            result["ModelList"] = std::move(models);
            merged_ = std::move(result);
        }
    }
    return *merged_;
}

} // namespace molv
