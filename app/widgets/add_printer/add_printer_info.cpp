/*
 * Holds the rules of the add-printer form, apart from widgets and from the database. applyGroup()
 * writes a group choice into the form, and the two checks then answer with the translation key of
 * the first broken rule. openRecord() describes the connection to open, and the row builders join
 * the form with what the printer told. The guarded writes turn such a row into SQL with its values
 * bound in order. JSON from outside is read through textForm() and its helpers, so missing members
 * give absent or empty texts instead of exceptions.
 */
#include "app/widgets/add_printer/add_printer_info.h"

#include "app/tool/device/model_documents.h"
#include "platform/core/translator.h"

#include <QStringList>

namespace molv {

using Json = nlohmann::ordered_json;

namespace {
// An absent value leaves the key out altogether instead of writing null; an empty text is written
// as it is.
void put(Json& j, const char* key, const std::optional<QString>& value) {
    if (value) j[key] = value->toStdString();
}

// No object, no such member and a null member all answer nothing. Other types are turned into
// text, so a port given as the number 9100 becomes "9100".
std::optional<QString> optionalText(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return add_printer::textForm(*it);
}

// Stricter than a presence test: a text that was set and emptied again does not count.
bool chosen(const std::optional<QString>& value) {
    return value.has_value() && !value->isEmpty();
}
} // namespace

Json AddPrinterInfo::toJson() const {
    // ordered_json keeps the order of insertion, so the order of these lines is the order of the
    // record.
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["model"] = model.toStdString();
    j["groupId"] = groupId;
    j["interface"] = interface;
    put(j, "serialNumber", serialNumber);
    j["baudRate"] = baudRate;
    put(j, "parityCheck", parityCheck);
    put(j, "stopBit", stopBit);
    put(j, "control", control);
    put(j, "ip", ip);
    put(j, "port", port);
    return j;
}

namespace add_printer {

QList<SelItem> interfaceKinds() {
    return {{QStringLiteral("USB"), kUsb},
            {QStringLiteral("COM"), kCom},
            {molv::tr(QStringLiteral("Ethernet")), kEthernet},
            {molv::tr(QStringLiteral("Broadcast")), kBroadcast}};
}

// The values are ints, as the form keeps them, and 115200 has to stay in the list because
// applyGroup() presets it.
QList<SelItem> baudRates() {
    QList<SelItem> list;
    for (int rate : {2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200, 230400, 460800, 921600})
        list.append({QString::number(rate), rate});
    return list;
}

// applyGroup() presets "n" here and "1" in stopBits(), so both values must remain in their lists
// for the drop-downs to show them.
QList<SelItem> parities() {
    return {{QStringLiteral("None"), QStringLiteral("n")},
            {QStringLiteral("Odd"), QStringLiteral("o")},
            {QStringLiteral("Even"), QStringLiteral("e")},
            {QStringLiteral("Mark"), QStringLiteral("m")},
            {QStringLiteral("Space"), QStringLiteral("s")}};
}

QList<SelItem> stopBits() {
    return {{QStringLiteral("1"), QStringLiteral("1")},
            {QStringLiteral("1.5"), QStringLiteral("1.5")},
            {QStringLiteral("2"), QStringLiteral("2")}};
}

// No group choice presets this value. A COM form therefore fails checkWithGroups() until the
// operator picks an entry, be it NONE.
QList<SelItem> flowControls() {
    return {{QStringLiteral("NONE"), QStringLiteral("n")},
            {QStringLiteral("RTS/CST"), QStringLiteral("c")},
            {QStringLiteral("XON/XOFF"), QStringLiteral("x")}};
}

QList<SelItem> modelChoices(const Json& mergedConfig) {
    return modelChoicesFrom(ModelDocuments::fromMerged(mergedConfig));
}

QList<SelItem> modelChoicesFrom(const ModelDocuments& models) {
    QList<SelItem> list;
    for (std::size_t i = 0; i < models.size(); ++i) {
        const Json* value = models.modelName(i);
        // An entry without a name still gives an item, with empty label and value, so the list
        // keeps one item per entry.
        const QString name = value ? add_printer::textForm(*value) : QString();
        list.append({name, name});
    }
    return list;
}

// Sets the presets of the new kind and clears nothing: going from a COM group to an Ethernet one
// gives port "9100" while the baud rate stays 115200. Choosing a COM group again overwrites the
// baud rate, parity and stop bit that the operator picked, but leaves the serial port and flow
// control alone.
bool applyGroup(AddPrinterInfo& form, const TbGroup& group) {
    form.interface = static_cast<int>(group.type);
    form.groupId = group.id;
    if (group.type == kEthernet) {
        form.port = QStringLiteral("9100");
    } else if (group.type == kCom) {
        form.baudRate = 115200;
        form.parityCheck = QStringLiteral("n");
        form.stopBit = QStringLiteral("1");
    }
    // Broadcast is the kind that needs a model up front, because matchingBroadcastPrinters() picks
    // the found printers by it.
    return group.type == kBroadcast;
}

QString checkBeforeGroups(const AddPrinterInfo& form, bool showModel) {
    // The first failing check decides the message, so the order of these lines is the order in
    // which the operator meets them.
    if (form.groupId <= 0) return QStringLiteral("errorGroupText");
    if (showModel && form.model.isEmpty() && form.interface != kBroadcast) return QStringLiteral("errorModelText");
    if (form.interface < 0) return QStringLiteral("errorPortText");
    return {};
}

QString checkWithGroups(const AddPrinterInfo& form, const std::vector<TbGroup>& groups) {
    const auto group =
        std::find_if(groups.begin(), groups.end(), [&form](const TbGroup& g) { return g.id == form.groupId; });
    if (group == groups.end()) return QStringLiteral("groupGone");
    // The group may have been given another type since it was chosen; the form's connection values
    // would then belong to the old kind.
    if (group->type != form.interface) return QStringLiteral("procedure");
    if (form.interface == kEthernet && (!form.ip || !form.port)) return QStringLiteral("errorIpPort");
    // The flow control is required although no row stores it, because openRecord() passes it on to
    // the opener.
    if (form.interface == kCom &&
        (!chosen(form.serialNumber) || !chosen(form.parityCheck) || !chosen(form.stopBit) || !chosen(form.control)))
        return QStringLiteral("setPortError");
    return {};
}

// The form's own model is not used here. An untouched USB form gives model "ANY", interface 0 and
// baudRate 0, plus "sn" when one is passed.
Json openRecord(const AddPrinterInfo& form, const std::optional<QString>& sn) {
    Json j = Json::object();
    j["model"] = "ANY";
    j["interface"] = form.interface;
    put(j, "serialNumber", form.serialNumber);
    j["baudRate"] = form.baudRate;
    put(j, "parityCheck", form.parityCheck);
    put(j, "stopBit", form.stopBit);
    put(j, "control", form.control);
    put(j, "ip", form.ip);
    put(j, "port", form.port);
    put(j, "sn", sn);
    return j;
}

namespace {
// The part that serial and USB rows share. The serial number and version are left to the callers,
// which get them as arguments and not from the form.
TbDeviceCreateInput formRow(const AddPrinterInfo& form) {
    TbDeviceCreateInput row;
    row.groupId = form.groupId;
    row.name = form.name;
    row.status = 0;
    row.model = form.model;
    row.interface = form.interface;
    row.serialNumber = form.serialNumber;
    row.baudRate = form.baudRate;
    row.parityCheck = form.parityCheck;
    row.stopBit = form.stopBit;
    row.ip = form.ip;
    row.port = form.port;
    return row;
}
} // namespace

TbDeviceCreateInput serialRow(const AddPrinterInfo& form, const QString& sn, const QString& version) {
    TbDeviceCreateInput row = formRow(form);
    row.sn = sn;
    row.version = version;
    return row;
}

TbDeviceCreateInput usbRow(const AddPrinterInfo& form, const QString& sn, const QString& name, const QString& model,
                           const QString& version) {
    TbDeviceCreateInput row = formRow(form);
    // Laid over the values from formRow(), so the name and model typed into the form never reach a
    // USB row.
    row.name = name;
    row.model = model;
    row.interface = kUsb;
    row.sn = sn;
    row.version = version;
    return row;
}

QString textForm(const Json& value) {
    // dump() would put quotes around a string, so strings are taken directly; 9100 becomes "9100"
    // and true becomes "true".
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return {};
    return QString::fromStdString(value.dump());
}

QString memberText(const Json& object, const char* key) {
    // A null member's text form is the empty text too.
    return optionalText(object, key).value_or(QString());
}

std::vector<BroadcastPrinter> matchingBroadcastPrinters(const Json& list, const QString& model) {
    std::vector<BroadcastPrinter> found;
    if (!list.is_array()) return found;
    for (const Json& element : list) {
        // A malformed element is passed over, so that it does not cost the rest of the list.
        if (!element.is_object()) continue;
        const auto name = element.find("name");
        // The type is tested first because textForm() would turn a number 80 into "80", which
        // could then equal a model of that name.
        if (name == element.end() || !name->is_string() || textForm(*name) != model) continue;
        found.push_back({textForm(*name), optionalText(element, "sn"), optionalText(element, "fw"),
                         memberText(element, "ip"), memberText(element, "port")});
    }
    return found;
}

// Name and address come from the printer, group and model from the form. An sn or version that the
// element lacked stays absent in the row.
TbDeviceCreateInput broadcastRow(const AddPrinterInfo& form, const BroadcastPrinter& printer) {
    TbDeviceCreateInput row;
    row.groupId = form.groupId;
    row.name = printer.name;
    row.status = 0;
    row.model = form.model;
    row.interface = kBroadcast;
    row.sn = printer.sn;
    row.version = printer.fw;
    row.ip = printer.ip;
    row.port = printer.port;
    return row;
}

namespace {
// Holds one mark for the group id. Both statements below end with this condition, so the group id
// is bound last in each.
const QString kGroupExists = QStringLiteral("EXISTS (SELECT 1 FROM `tb_group` WHERE `id` = ?)");
} // namespace

// The column names come from the record, never from outside input; the values are bound.
GuardedWrite insertIntoExistingGroup(const TbDeviceCreateInput& row) {
    const Json columns = row.toJson();
    QStringList names, marks;
    GuardedWrite write{QString(), Json::array()};
    for (const auto& column : columns.items()) {
        names << u'`' + QString::fromStdString(column.key()) + u'`';
        marks << QStringLiteral("?");
        // Name, mark and value are added in the same pass, which keeps the nth mark matched to the
        // nth value.
        write.parameters.push_back(column.value());
    }
    // The one-row table `guard` gives the SELECT something to filter: one row while the group
    // exists, none otherwise, and then nothing is inserted. With two columns `a` and `b` it reads
    // INSERT INTO `tb_device` (`a`, `b`) SELECT ?, ? FROM ... WHERE EXISTS (...), with three
    // values bound: a, b and the group id.
    write.sql = QStringLiteral("INSERT INTO `tb_device` (") + names.join(QStringLiteral(", ")) +
                QStringLiteral(") SELECT ") + marks.join(QStringLiteral(", ")) +
                QStringLiteral(" FROM (SELECT 1 AS `one`) AS `guard` WHERE ") + kGroupExists;
    write.parameters.push_back(row.groupId);
    return write;
}

GuardedWrite updateInExistingGroup(const TbDeviceCreateInput& row, std::int64_t id) {
    const Json columns = row.toJson();
    QStringList sets;
    GuardedWrite write{QString(), Json::array()};
    for (const auto& column : columns.items()) {
        sets << u'`' + QString::fromStdString(column.key()) + QStringLiteral("` = ?");
        write.parameters.push_back(column.value());
    }
    // Changes no row when either the id or the group is gone, and raises no error for it, so the
    // count of affected rows is what tells.
    write.sql = QStringLiteral("UPDATE `tb_device` SET ") + sets.join(QStringLiteral(", ")) +
                QStringLiteral(" WHERE `id` = ? AND ") + kGroupExists;
    // The marks after the SET list are the row id and then the group id; swapping these two lines
    // would update the wrong row.
    write.parameters.push_back(id);
    write.parameters.push_back(row.groupId);
    return write;
}

// Looks for what broadcastRow() stores, so adding the same printer again finds its earlier row.
// The printer's name can serve as the model because matchingBroadcastPrinters() lets through only
// names equal to it. The serial number takes no part, and it may be absent.
TbDeviceWhereInput broadcastMatch(const BroadcastPrinter& printer) {
    TbDeviceWhereInput where;
    where.model = StringFilter{printer.name};
    where.ip = StringNullableFilter{printer.ip};
    where.port = StringNullableFilter{printer.port};
    return where;
}

} // namespace add_printer
} // namespace molv
