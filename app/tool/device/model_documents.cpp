#include "app/tool/device/model_documents.h"

#include "app/tool/device/data_converter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void fail(const QString& file, const QString& reason) {
    throw ConfigDocumentError((file + QStringLiteral(": ") + reason).toStdString());
}

// Walks the text for the parser and leaves in `*read` how far it has read, which is how the
// handler learns where an entry's braces are.
struct TrackedChars {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    const char** read = nullptr;

    reference operator*() const { return *at; }
    TrackedChars& operator++() {
        *read = ++at;
        return *this;
    }
    TrackedChars operator++(int) {
        TrackedChars before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackedChars& other) const { return at == other.at; }
};

// Checks one document as the full parser would and notes where each ModelList entry lies and its
// ModelName, building nothing. A later member of the same name replaces an earlier one, as it does
// in a parsed object.
class EntryFinder : public nlohmann::json_sax<Json> {
public:
    EntryFinder(const char* start, const char** read, std::size_t document)
        : start_(start), read_(read), document_(document) {}

    bool null() override {
        return scalar([] { return Json(); });
    }
    bool boolean(bool v) override {
        return scalar([v] { return Json(v); });
    }
    bool number_integer(number_integer_t v) override {
        return scalar([v] { return Json(v); });
    }
    bool number_unsigned(number_unsigned_t v) override {
        return scalar([v] { return Json(v); });
    }
    bool number_float(number_float_t v, const string_t&) override {
        return scalar([v] { return Json(v); });
    }
    bool string(string_t& v) override {
        return scalar([&v] { return Json(std::move(v)); });
    }
    bool binary(binary_t&) override {
        return scalar([] { return Json(); });
    }

    bool start_object(std::size_t) override {
        const std::size_t at = offset() - 1; // the '{' just read
        if (depth_ == 0) rootIsObject_ = true;
        structured();
        if (depth_ == 1 && topKeyIsList_) { // a single object
            resetList();
            openEntry(at, 2);
        } else if (depth_ == 2 && inList_) {
            openEntry(at, 3);
        }
        ++depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 1 && topKeyIsList_) {
            resetList();
            inList_ = true;
        } else if (depth_ == 2 && inList_) {
            badEntry_ = true;
        }
        structured();
        ++depth_;
        return true;
    }
    bool end_object() override {
        --depth_;
        if (open_ && depth_ + 1 == entryDepth_) {
            open_->end = offset();
            found_.push_back(std::move(*open_));
            open_.reset();
        }
        return true;
    }
    bool end_array() override {
        --depth_;
        if (depth_ == 1) inList_ = false;
        return true;
    }
    bool key(string_t& k) override {
        if (depth_ == 1) topKeyIsList_ = k == "ModelList";
        if (open_ && depth_ == entryDepth_) nameNext_ = k == "ModelName";
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error_ = e.what();
        return false;
    }

    bool rootIsObject() const { return rootIsObject_; }
    bool badEntry() const { return badEntry_; }
    const std::string& error() const { return error_; }
    std::vector<ModelDocuments::Entry> take() { return std::move(found_); }

private:
    std::size_t offset() const { return static_cast<std::size_t>(*read_ - start_); }

    // `make` builds the value only when it is a ModelName: most values are not kept.
    template <class Make>
    bool scalar(Make&& make) {
        if (depth_ == 1 && topKeyIsList_) resetList(); // neither a list nor an object: no entry
        if (depth_ == 2 && inList_) badEntry_ = true;
        if (open_ && depth_ == entryDepth_ && nameNext_) {
            open_->name = make();
            open_->nameIsStructured = false;
            nameNext_ = false;
        }
        return true;
    }
    void structured() {
        if (open_ && depth_ == entryDepth_ && nameNext_) {
            open_->name.reset();
            open_->nameIsStructured = true;
            nameNext_ = false;
        }
    }
    void openEntry(std::size_t at, int depth) {
        open_.emplace();
        open_->document = document_;
        open_->begin = at;
        entryDepth_ = depth;
        nameNext_ = false;
    }
    void resetList() {
        found_.clear();
        badEntry_ = false;
        inList_ = false;
    }

    const char* start_;
    const char** read_;
    std::size_t document_;
    int depth_ = 0;
    bool rootIsObject_ = false;
    bool topKeyIsList_ = false;
    bool inList_ = false;
    bool badEntry_ = false;
    bool nameNext_ = false;
    int entryDepth_ = 0;
    std::optional<ModelDocuments::Entry> open_;
    std::vector<ModelDocuments::Entry> found_;
    std::string error_;
};

// Decodes Base64 text in its plain form: only the alphabet, a length that is a multiple of four and
// at most two "=" at the end. Anything else (false) is left to Qt's decoder, which knows every rule.
bool decodePlainBase64(const char* text, std::size_t size, QByteArray& out) {
    static const std::array<std::int16_t, 256> value = [] {
        std::array<std::int16_t, 256> table{};
        table.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int16_t>(i);
        return table;
    }();
    if (size % 4 != 0) return false;
    std::size_t padding = 0;
    while (padding < 2 && padding < size && text[size - 1 - padding] == '=') ++padding;
    out.resize(static_cast<qsizetype>(size / 4 * 3 - padding));
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    const auto* source = reinterpret_cast<const unsigned char*>(text);
    const std::size_t whole = padding ? size - 4 : size;
    std::size_t written = 0;
    for (std::size_t i = 0; i < whole; i += 4) {
        const int a = value[source[i]], b = value[source[i + 1]], c = value[source[i + 2]], d = value[source[i + 3]];
        if ((a | b | c | d) < 0) return false;
        const std::uint32_t n =
            std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6 | std::uint32_t(d);
        target[written++] = static_cast<unsigned char>(n >> 16);
        target[written++] = static_cast<unsigned char>(n >> 8);
        target[written++] = static_cast<unsigned char>(n);
    }
    if (padding) {
        const std::size_t i = size - 4;
        const int a = value[source[i]], b = value[source[i + 1]];
        const int c = padding == 2 ? 0 : value[source[i + 2]];
        if ((a | b | c) < 0) return false;
        const std::uint32_t n = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6;
        target[written++] = static_cast<unsigned char>(n >> 16);
        if (padding == 1) target[written++] = static_cast<unsigned char>(n >> 8);
    }
    return true;
}

// One document's text, Base64-decoded. The plain Base64 decoder would skip characters outside the
// alphabet and hand on a damaged document, so decoding aborts instead. `buffer` is reused from one
// document to the next: fresh memory for every file costs more than the decoding.
QByteArray decodedText(const QFileInfo& info, QByteArray& buffer) {
    const QString name = info.fileName();
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) fail(name, QStringLiteral("cannot be read: ") + file.errorString());
    buffer.resize(file.size());
    const qint64 read = file.read(buffer.data(), buffer.size());
    if (read != buffer.size()) fail(name, QStringLiteral("cannot be read: ") + file.errorString());
    QByteArray plain;
    if (decodePlainBase64(buffer.constData(), static_cast<std::size_t>(buffer.size()), plain)) return plain;
    auto decoded =
        QByteArray::fromBase64Encoding(buffer, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) fail(name, QStringLiteral("is not Base64 text"));
    return *std::move(decoded);
}

// The parser accepts only well-formed UTF-8, so a document it accepts is UTF-8 text: the separate
// check runs only to name what is wrong with one it refuses.
bool isUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    return !utf8.hasError();
}

Json parseText(const char* begin, const char* end) {
    return Json::parse(begin, end);
}

} // namespace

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
    QByteArray buffer;
    for (const QFileInfo& info : files) {
        if (!info.isFile() || !info.fileName().endsWith(QLatin1String(".dll"), Qt::CaseSensitive)) continue;
        const QByteArray text = decodedText(info, buffer);
        const char* start = text.constData();
        const char* read = start;
        EntryFinder finder(start, &read, documents.texts_.size());
        if (!Json::sax_parse(TrackedChars{start, &read}, TrackedChars{start + text.size(), &read}, &finder)) {
            if (!isUtf8(text)) fail(info.fileName(), QStringLiteral("is not UTF-8 text"));
            fail(info.fileName(), QStringLiteral("is not JSON: ") + QString::fromStdString(finder.error()));
        }
        if (!finder.rootIsObject()) fail(info.fileName(), QStringLiteral("is not a JSON object"));
        if (finder.badEntry()) fail(info.fileName(), QStringLiteral("has a ModelList entry that is not an object"));
        for (Entry& e : finder.take()) documents.entries_.push_back(std::move(e));
        documents.texts_.push_back(text);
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
