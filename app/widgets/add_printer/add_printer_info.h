// The add-printer dialog's form record and the rules over it: the fixed choice lists, what a group
// choice sets, the confirm's checks in their order, the record that opens a printer and the rows
// that are stored. Pure functions, so that the dialog stays a thin widget.
#pragma once
#include "app/models/sel_item.h"
#include "app/src/generated/prisma/prisma_inputs.h"
#include "app/src/generated/prisma/prisma_models.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace molv {
class ModelDocuments;
}

namespace molv {

// The form of one dialog. An optional text is absent until the operator set it: a field typed into
// and emptied again holds the empty text, which is not the same as a field never touched.
struct AddPrinterInfo {
    QString name;
    QString model;
    std::int64_t groupId = 1;
    int interface = 0; // 0 USB, 1 COM, 2 Ethernet, 3 Broadcast
    std::optional<QString> serialNumber;
    int baudRate = 0;
    std::optional<QString> parityCheck;
    std::optional<QString> stopBit;
    std::optional<QString> control;
    std::optional<QString> ip;
    std::optional<QString> port;

    // The record as a map in member order, absent members left out (for the log and the opener).
    nlohmann::ordered_json toJson() const;
    bool operator==(const AddPrinterInfo&) const = default;
};

namespace add_printer {

inline constexpr int kUsb = 0;
inline constexpr int kCom = 1;
inline constexpr int kEthernet = 2;
inline constexpr int kBroadcast = 3;

// The connection kinds; "Ethernet" and "Broadcast" are translated when the list is made.
QList<SelItem> interfaceKinds();
QList<SelItem> baudRates();
QList<SelItem> parities();
QList<SelItem> stopBits();
QList<SelItem> flowControls();

// The model choices of a merged model configuration: one per ModelList entry, label and value its
// ModelName; none without a ModelList.
QList<SelItem> modelChoices(const nlohmann::ordered_json& mergedConfig);
// The same from the loaded documents, reading only the names.
QList<SelItem> modelChoicesFrom(const ModelDocuments& models);

// Applies the choice of a group to the form; answers whether the model picker is to be shown.
bool applyGroup(AddPrinterInfo& form, const TbGroup& group);

// Checks 1 to 3 of the confirm: the translation key of the first that fails, or the empty text.
QString checkBeforeGroups(const AddPrinterInfo& form, bool showModel);
// Checks 4 to 6, given every group row read again. A group id that no row has (deleted since it
// was chosen) fails with "groupGone".
QString checkWithGroups(const AddPrinterInfo& form, const std::vector<TbGroup>& groups);

// The record handed to the printer open: "model" "ANY" first, then the form's connection values
// (absent ones left out), and "sn" for a USB printer.
nlohmann::ordered_json openRecord(const AddPrinterInfo& form, const std::optional<QString>& sn = std::nullopt);

// The row of a serial or Ethernet printer (the flow control is not stored).
TbDeviceCreateInput serialRow(const AddPrinterInfo& form, const QString& sn, const QString& version);
// The row of one USB printer with its own matched model and name.
TbDeviceCreateInput usbRow(const AddPrinterInfo& form, const QString& sn, const QString& name, const QString& model,
                           const QString& version);

// A printer that the service found by broadcast, as the list element gave it.
struct BroadcastPrinter {
    QString name;
    std::optional<QString> sn;
    std::optional<QString> fw;
    QString ip;
    QString port; // the text form of the element's port
};
// The elements of a broadcast list whose "name" equals the model exactly, in list order.
std::vector<BroadcastPrinter> matchingBroadcastPrinters(const nlohmann::ordered_json& list, const QString& model);
// The text form of a JSON value: a text as it is, a number in decimal, nothing as the empty text.
QString textForm(const nlohmann::ordered_json& value);
// The text form of an object's member; empty when the value is no object or lacks it.
QString memberText(const nlohmann::ordered_json& object, const char* key);
TbDeviceCreateInput broadcastRow(const AddPrinterInfo& form, const BroadcastPrinter& printer);

// One statement that writes a printer row only while the row's group exists, with its values bound
// in order. Another workstation may delete the group at any moment; a check and a write of their
// own would let a row with a dead group id slip in between them.
struct GuardedWrite {
    QString sql;
    nlohmann::ordered_json parameters;
};
// Inserts the row (its present columns) when its group exists.
GuardedWrite insertIntoExistingGroup(const TbDeviceCreateInput& row);
// Gives the row of that id the row's present columns (a broadcast element without sn or version
// leaves them as stored) when the row's group exists.
GuardedWrite updateInExistingGroup(const TbDeviceCreateInput& row, std::int64_t id);
// The look-up of the row that a broadcast printer replaces: model, address and port.
TbDeviceWhereInput broadcastMatch(const BroadcastPrinter& printer);

} // namespace add_printer
} // namespace molv
