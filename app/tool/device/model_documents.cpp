#include "app/tool/device/model_documents.h"

#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents_scan.h"
#include "app/tool/json_read.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// The decoded documents, one after another in one block of memory that is kept while they are:
// on Linux the block is asked for in huge pages, which spares a load a page fault for every 4 KiB
// of text it first writes (on a virtual machine most of the time the load takes otherwise).
class TextArena {
public:
    explicit TextArena(qsizetype capacity) : block_(capacity, Qt::Uninitialized) {
#if defined(__linux__)
        constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
        const auto begin = (reinterpret_cast<std::uintptr_t>(block_.data()) + huge - 1) & ~(huge - 1);
        const auto end =
            (reinterpret_cast<std::uintptr_t>(block_.data()) + std::uintptr_t(block_.size())) & ~(huge - 1);
        if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
    }
    // Room for `size` more bytes, or nullptr.
    char* room(qsizetype size) {
        return size <= block_.size() - used_ ? block_.data() + used_ : nullptr;
    }
    // The `size` bytes just written into the room, as a view into the block.
    QByteArray take(qsizetype size) {
        const QByteArray view = QByteArray::fromRawData(block_.constData() + used_, size);
        used_ += size;
        return view;
    }
    QByteArray block() const {
        return block_;
    }

private:
    QByteArray block_;
    qsizetype used_ = 0;
};

// One document's text, Base64-decoded. The plain Base64 decoder would skip characters outside the
// alphabet and hand on a damaged document, so decoding aborts instead. `buffer` is reused from one
// document to the next: fresh memory for every file costs more than the decoding.
QByteArray decodedText(const QFileInfo& info, QByteArray& buffer, TextArena& arena) {
    const QString name = info.fileName();
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) fail(name, QStringLiteral("cannot be read: ") + file.errorString());
    buffer.resize(file.size());
    const qint64 read = file.read(buffer.data(), buffer.size());
    if (read != buffer.size()) fail(name, QStringLiteral("cannot be read: ") + file.errorString());
    const auto size = static_cast<std::size_t>(buffer.size());
    std::size_t decoded = 0;
    if (char* room = arena.room(qsizetype(size / 4 * 3));
        room && decodePlainBase64(buffer.constData(), size, room, decoded))
        return arena.take(qsizetype(decoded));
    auto text =
        QByteArray::fromBase64Encoding(buffer, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!text) fail(name, QStringLiteral("is not Base64 text"));
    return *std::move(text);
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
    qsizetype decodedSize = 0;
    for (const QFileInfo& info : files)
        if (isDocument(info)) decodedSize += qsizetype(info.size() / 4 * 3);
    TextArena arena(decodedSize);
    QByteArray buffer;
    for (const QFileInfo& info : files) {
        if (!isDocument(info)) continue;
        const QByteArray text = decodedText(info, buffer, arena);
        model_scan::Found found = scanDocument(info.fileName(), text, documents.texts_.size());
        for (Entry& e : found.entries) documents.entries_.push_back(std::move(e));
        documents.texts_.push_back(text);
    }
    documents.textBlock_ = arena.block();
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
    if (e.nameIsStructured) return &entry(index).at("ModelName");
    return e.name ? &*e.name : nullptr;
}

const Json& ModelDocuments::entry(std::size_t index) const {
    const Entry& e = entries_.at(index);
    if (!e.parsed) {
        const char* text = texts_.at(e.document).constData();
        e.parsed = parseText(text + e.begin, text + e.end);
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
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (named(entries_[i], model) && entry(i).is_object()) found.push_back(entry(i));
    return found;
}

const Json& ModelDocuments::merged() const {
    if (!merged_) {
        if (folderMissing_) {
            merged_ = Json::object();
        } else {
            Json models = Json::array();
            for (std::size_t i = 0; i < entries_.size(); ++i) models.push_back(entry(i));
            Json result = texts_.empty() ? Json::object()
                                         : parseText(texts_.front().constData(),
                                                     texts_.front().constData() + texts_.front().size());
            result["ModelList"] = std::move(models);
            merged_ = std::move(result);
        }
    }
    return *merged_;
}

} // namespace molv
