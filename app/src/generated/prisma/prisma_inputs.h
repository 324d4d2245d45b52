// The arguments of the store operations: values of a new row, per-column update operations, filters
// and row selectors, each with its JSON map keyed by column name.
#pragma once
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace molv {

// Integer update operations; the nullable kind has the same fields and form.
template <bool Nullable>
struct IntUpdateOperations {
    // Several operations may be engaged at once, and each is then written under its own key.
    std::optional<std::int64_t> set;
    std::optional<std::int64_t> increment;
    std::optional<std::int64_t> decrement;
    std::optional<std::int64_t> multiply;
    std::optional<std::int64_t> divide;

    nlohmann::ordered_json toJson() const;
    static IntUpdateOperations fromJson(const nlohmann::ordered_json& json);
    // Compares the optionals themselves, so an empty set differs from a set of 0.
    bool operator==(const IntUpdateOperations&) const = default;
};
using IntFieldUpdateOperationsInput = IntUpdateOperations<false>;
using NullableIntFieldUpdateOperationsInput = IntUpdateOperations<true>;

// The flag appears in no member; it only makes the two kinds distinct types, so one cannot be
// passed where the other is expected.
template <bool Nullable>
struct StringUpdateOperations {
    // An engaged empty text is written as "", while an empty optional writes no key.
    std::optional<QString> set;

    nlohmann::ordered_json toJson() const;
    static StringUpdateOperations fromJson(const nlohmann::ordered_json& json);
    bool operator==(const StringUpdateOperations&) const = default;
};
using StringFieldUpdateOperationsInput = StringUpdateOperations<false>;
using NullableStringFieldUpdateOperationsInput = StringUpdateOperations<true>;

// The list is not optional, so "no filter" is expressed by the optional that holds this struct,
// not by an empty list.
struct IntFilter {
    std::vector<std::int64_t> in;
    nlohmann::ordered_json toJson() const;
};

// With equals empty the filter is written as {}, not as a comparison with null.
template <bool Nullable>
struct StringEqualsFilter {
    std::optional<QString> equals;
    nlohmann::ordered_json toJson() const;
};
using StringFilter = StringEqualsFilter<false>;
using StringNullableFilter = StringEqualsFilter<true>;

// Member names must match those visited by tbDeviceColumns, which is instantiated for this struct,
// the update input and the row; renaming one means changing all of them. There is no id member, so
// none is written, and an "id" key in the input is ignored.
struct TbDeviceCreateInput {
    std::int64_t groupId = 0;
    QString name;
    std::optional<std::int64_t> status;
    QString model;
    std::int64_t interface = 0;
    std::optional<QString> sn;
    std::optional<QString> version;
    std::optional<QString> serialNumber;
    std::optional<std::int64_t> baudRate;
    std::optional<QString> parityCheck;
    std::optional<QString> stopBit;
    std::optional<QString> ip;
    // Held as text, so reading accepts "8080" and refuses the number 8080.
    std::optional<QString> port;
    std::optional<QString> lpt;

    nlohmann::ordered_json toJson() const;
    static TbDeviceCreateInput fromJson(const nlohmann::ordered_json& json);
};

// Reading demands name and type; ipStart and ipEnd may be missing or null. The default of type
// serves only code that fills the struct directly.
struct TbGroupCreateInput {
    QString name;
    std::int64_t type = 0;
    std::optional<QString> ipStart;
    std::optional<QString> ipEnd;

    nlohmann::ordered_json toJson() const;
    static TbGroupCreateInput fromJson(const nlohmann::ordered_json& json);
};

// No member is optional, so reading throws on a missing or null column instead of falling back to
// the defaults below.
struct UserCreateInput {
    QString userName;
    QString password;
    QString model;
    std::int64_t type = 0;
    std::int64_t addDelFlag = 0;
    std::int64_t editFlag = 0;
    // A single text rather than a list; a JSON array under group_ids is refused.
    QString groupIds;

    nlohmann::ordered_json toJson() const;
    static UserCreateInput fromJson(const nlohmann::ordered_json& json);
};

// There are two levels of absence: an empty member leaves the column out, while an engaged member
// with no operation still writes its key, as in {"name":{}}. Setting the name to A gives
// {"name":{"set":"A"}}.
struct TbDeviceUpdateInput {
    std::optional<IntFieldUpdateOperationsInput> groupId;
    std::optional<StringFieldUpdateOperationsInput> name;
    // The nullable operation kinds stand for the columns that are optional in TbDevice, the plain
    // kinds for the required ones.
    std::optional<NullableIntFieldUpdateOperationsInput> status;
    std::optional<StringFieldUpdateOperationsInput> model;
    std::optional<IntFieldUpdateOperationsInput> interface;
    std::optional<NullableStringFieldUpdateOperationsInput> sn;
    std::optional<NullableStringFieldUpdateOperationsInput> version;
    std::optional<NullableStringFieldUpdateOperationsInput> serialNumber;
    std::optional<NullableIntFieldUpdateOperationsInput> baudRate;
    std::optional<NullableStringFieldUpdateOperationsInput> parityCheck;
    std::optional<NullableStringFieldUpdateOperationsInput> stopBit;
    std::optional<NullableStringFieldUpdateOperationsInput> ip;
    std::optional<NullableStringFieldUpdateOperationsInput> port;
    std::optional<NullableStringFieldUpdateOperationsInput> lpt;

    nlohmann::ordered_json toJson() const;
    static TbDeviceUpdateInput fromJson(const nlohmann::ordered_json& json);
};

// Shares tbGroupColumns with the row and the create input, so a column added to that list needs a
// member here too.
struct TbGroupUpdateInput {
    std::optional<StringFieldUpdateOperationsInput> name;
    std::optional<IntFieldUpdateOperationsInput> type;
    std::optional<NullableStringFieldUpdateOperationsInput> ipStart;
    std::optional<NullableStringFieldUpdateOperationsInput> ipEnd;

    nlohmann::ordered_json toJson() const;
    static TbGroupUpdateInput fromJson(const nlohmann::ordered_json& json);
};

// The User row has no optional column, so only the plain operation kinds occur.
struct UserUpdateInput {
    std::optional<StringFieldUpdateOperationsInput> userName;
    std::optional<StringFieldUpdateOperationsInput> password;
    std::optional<StringFieldUpdateOperationsInput> model;
    std::optional<IntFieldUpdateOperationsInput> type;
    std::optional<IntFieldUpdateOperationsInput> addDelFlag;
    std::optional<IntFieldUpdateOperationsInput> editFlag;
    std::optional<StringFieldUpdateOperationsInput> groupIds;

    nlohmann::ordered_json toJson() const;
    static UserUpdateInput fromJson(const nlohmann::ordered_json& json);
};

// Its one member is not optional, so the version key is written even when no operation is engaged.
struct MigrateUpdateInput {
    IntFieldUpdateOperationsInput version;

    nlohmann::ordered_json toJson() const;
    static MigrateUpdateInput fromJson(const nlohmann::ordered_json& json);
};

// Only these five columns can be filtered on. The struct has no fromJson, since filters are
// written but not read back.
struct TbDeviceWhereInput {
    std::optional<IntFilter> id;
    std::optional<IntFilter> groupId;
    std::optional<StringFilter> model;
    std::optional<StringNullableFilter> ip;
    std::optional<StringNullableFilter> port;
    nlohmann::ordered_json toJson() const;
};

struct TbGroupWhereInput {
    std::optional<IntFilter> id;
    std::optional<StringFilter> name;
    nlohmann::ordered_json toJson() const;
};

// Engaged filters are written side by side, for example
// {"userName":{"equals":"a"},"password":{"equals":"b"}}.
struct UserWhereInput {
    std::optional<IntFilter> id;
    std::optional<StringFilter> userName;
    std::optional<StringFilter> password;
    nlohmann::ordered_json toJson() const;
};

// The id is a plain number, so a selector left at its default writes {"id":0} instead of leaving
// the key out.
struct TbDeviceWhereUniqueInput {
    std::int64_t id = 0;
    nlohmann::ordered_json toJson() const;
};

// An empty id can be told apart from 0 here: the first gives {}, the second {"id":0}.
struct TbGroupWhereUniqueInput {
    std::optional<std::int64_t> id;
    nlohmann::ordered_json toJson() const;
};

struct UserWhereUniqueInput {
    std::optional<std::int64_t> id;
    nlohmann::ordered_json toJson() const;
};

struct MigrateWhereUniqueInput {
    std::int64_t id = 0;
    nlohmann::ordered_json toJson() const;
};

// A record's to-JSON map with every value wrapped as {"set": value}: the update input that sets
// every column the record holds (a null field was left out and stays unchanged).
nlohmann::ordered_json wrapAsSet(const nlohmann::ordered_json& recordJson);

} // namespace molv
