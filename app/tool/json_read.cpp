#include "app/tool/json_read.h"

#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace molv::json_read {

const Json* find(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& member(const Json& object, std::string_view key) {
    static const Json none;
    const Json* value = find(object, key);
    return value ? *value : none;
}

std::optional<QString> text(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return QString::fromStdString(value.get_ref<const std::string&>());
}

std::optional<QString> text(const Json& object, std::string_view key) {
    return text(member(object, key));
}

QString textOrEmpty(const Json& object, std::string_view key) {
    return text(object, key).value_or(QString());
}

std::optional<std::int64_t> int64(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<std::int64_t> int64(const Json& object, std::string_view key) {
    return int64(member(object, key));
}

std::optional<int> int32(const Json& value) {
    const std::optional<std::int64_t> n = int64(value);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*n);
}

std::optional<int> int32(const Json& object, std::string_view key) {
    return int32(member(object, key));
}

std::optional<bool> boolean(const Json& value) {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

std::optional<bool> boolean(const Json& object, std::string_view key) {
    return boolean(member(object, key));
}

bool isTrue(const Json& object, std::string_view key) {
    return boolean(object, key).value_or(false);
}

namespace {

// Builds the value as nlohmann's own DOM parser does, but appends a member without looking it up
// among the earlier ones (the ordered object's own insert does, which is quadratic) and stops at
// kMaxDepth. A repeated member is found through an index that an object gets once it is large.
class BoundedBuilder : public nlohmann::json_sax<Json> {
public:
    bool null() override { return put(Json()); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
    bool string(string_t& v) override { return put(Json(std::move(v))); }
    bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool key(string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override {
        open_.pop_back();
        return true;
    }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    Json take() { return std::move(root_); }
    bool tooDeep() const { return tooDeep_; }

private:
    struct Open {
        Json* value;
        std::unordered_map<std::string, std::size_t> index; // filled once the object is large
    };
    static constexpr std::size_t kScanned = 16; // members looked up one by one before an index pays

    bool open(Json value) {
        if (open_.size() >= kMaxDepth) {
            tooDeep_ = true;
            return false;
        }
        if (!put(std::move(value))) return false;
        open_.push_back({last_, {}});
        return true;
    }
    bool put(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            last_ = &root_;
            return true;
        }
        Open& top = open_.back();
        if (top.value->is_array()) {
            auto& list = top.value->get_ref<Json::array_t&>();
            list.push_back(std::move(value));
            last_ = &list.back();
            return true;
        }
        // The vector under the ordered object: its own operator[] and insert look a key up.
        Json::object_t::Container& members = top.value->get_ref<Json::object_t&>();
        std::size_t at = members.size();
        if (members.size() < kScanned) {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].first == key_) at = i;
        } else {
            if (top.index.empty())
                for (std::size_t i = 0; i < members.size(); ++i) top.index.emplace(members[i].first, i);
            at = top.index.emplace(key_, members.size()).first->second;
        }
        if (at < members.size()) {
            members[at].second = std::move(value);
        } else {
            members.emplace_back(key_, std::move(value));
        }
        last_ = &members[at].second;
        return true;
    }

    Json root_;
    Json* last_ = nullptr;
    std::vector<Open> open_;
    std::string key_;
    bool tooDeep_ = false;
};

Json parseBounded(const char* begin, const char* end, bool* tooDeep) {
    BoundedBuilder builder;
    const bool parsed = Json::sax_parse(begin, end, &builder);
    if (tooDeep) *tooDeep = !parsed && builder.tooDeep();
    if (!parsed) return Json(Json::value_t::discarded);
    return builder.take();
}

} // namespace

Json parse(const char* begin, const char* end) {
    return parseBounded(begin, end, nullptr);
}

Json parse(std::string_view text) {
    return parse(text.data(), text.data() + text.size());
}

Json parse(const QByteArray& bytes) {
    return parseBounded(bytes.constData(), bytes.constData() + bytes.size(), nullptr);
}

Json parse(const QByteArray& bytes, bool* tooDeep) {
    return parseBounded(bytes.constData(), bytes.constData() + bytes.size(), tooDeep);
}

} // namespace molv::json_read
