// What the add-printer dialog does, without its widgets: the form and its choices, what a group
// choice shows, the confirm's checks and the add roads per connection kind (serial and Ethernet,
// USB, broadcast) with their store writes. Every printer that it opens it closes again; it leaves
// the shared device state alone. It reports through reports() and its signals; the view
// (AddPrinter) shows them and updates its editors on `changed`.
#pragma once
#include "app/models/sel_item.h"
#include "app/src/generated/prisma/prisma_models.h"
#include "app/tool/reports.h"
#include "app/widgets/add_printer/add_printer_info.h"
#include "app/widgets/controls/info_item.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <functional>
#include <utility>
#include <vector>

namespace molv {

class AddPrinterState : public QObject {
    Q_OBJECT
public:
    // Called with "" after each stored printer (once per printer on the USB road).
    using Callback = std::function<void(const QString&)>;

    explicit AddPrinterState(Callback callback, QObject* parent = nullptr);

    const Reports* reports() const { return &reports_; }

    // Reads every group row and makes the group choices; a store failure is reported and the
    // choices shown stay.
    QCoro::Task<void> getGroupList();
    // Makes the model choices from the merged model configuration and the serial port choices.
    void getJsonData();

    void chooseGroup(std::int64_t id);
    // The operator's input goes into the form as it is typed; the confirm checks it.
    AddPrinterInfo& form() { return form_; }
    const AddPrinterInfo& form() const { return form_; }
    // The road of the form's connection kind, after the right and the form are checked. Nothing
    // while another confirm runs. When the state goes first, the road adds no row, its printers
    // are closed all the same and nothing of it is applied.
    QCoro::Task<void> submitAdd();
    bool isConfirming() const { return confirms_.isRunning(); }
    // The result dialog of the USB road was closed.
    void clearFailures();

    bool showModel() const { return showModel_; }
    const QList<InfoItem>& failures() const { return failures_; }
    const QList<SelItem>& groupChoices() const { return groupChoices_; }
    const QList<SelItem>& modelChoices() const { return modelChoices_; }
    const QList<SelItem>& serialPorts() const { return serialPorts_; }
    const QList<SelItem>& interfaceKinds() const { return interfaceKinds_; }
    const QList<SelItem>& baudRates() const { return baudRates_; }
    const QList<SelItem>& parities() const { return parities_; }
    const QList<SelItem>& stopBits() const { return stopBits_; }
    const QList<SelItem>& flowControls() const { return flowControls_; }

signals:
    // The group, model or serial port choices were made again.
    void choicesChanged();
    // A value of the form or the model flag changed: the editors show it.
    void changed();
    // The USB road ended with failures: the view lists them in the result dialog.
    void failuresReported();
    // A road ended as the dialog's work: the dialog closes.
    void finished();

private:
    Callback callback_;
    AddPrinterInfo form_;
    bool showModel_ = false;
    QList<InfoItem> failures_;
    std::vector<TbGroup> groupItem_;
    QList<SelItem> interfaceKinds_;
    QList<SelItem> baudRates_;
    QList<SelItem> parities_;
    QList<SelItem> stopBits_;
    QList<SelItem> flowControls_;
    QList<SelItem> groupChoices_;
    QList<SelItem> modelChoices_;
    QList<SelItem> serialPorts_;
    Reports reports_;
    Jobs groupReads_;
    Jobs confirms_;
};

} // namespace molv
