// The add-printer dialog (`AddPrinter`): the group, name, model and port form, the confirm's checks
// and the add roads per connection kind (serial and Ethernet, USB, broadcast). Every printer that
// it opens it closes again; it leaves the shared device state alone.
#pragma once
#include "app/models/sel_item.h"
#include "app/src/generated/prisma/prisma_models.h"
#include "app/widgets/add_printer/add_printer_info.h"
#include "app/widgets/controls/info_item.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QScrollArea;

namespace molv {

class FuzzySearchWidget;
class InputWidget;
class InsButton;
class SelectWidget;
class WidgetDialog;

class AddPrinter : public QWidget {
    Q_OBJECT
public:
    // Called with "" after each stored printer (once per printer on the USB road).
    using Callback = std::function<void(const QString&)>;
    // Gets the form record when the dialog closes.
    using ResultHandler = std::function<void(const AddPrinterInfo&)>;

    explicit AddPrinter(Callback callback, QWidget* parent = nullptr);
    ~AddPrinter() override;

    // Shows the dialog over the navigator of context (the application's when context has none) and
    // returns at once.
    static QPointer<AddPrinter> open(QWidget* context, Callback callback, ResultHandler onResult = {});
    void setResultHandler(ResultHandler onResult) { onResult_ = std::move(onResult); }

    // Reads every group row and makes the group choices.
    QCoro::Task<void> getGroupList();
    // Makes the model choices from the merged model configuration and the serial port choices.
    void getJsonData();

    void chooseGroup(std::int64_t id);
    // The confirm: the checks, then the road of the connection kind. Does nothing while a road runs.
    QCoro::Task<void> submitAdd();
    // Cancel and the close icon: closes with the form record as result. Refused while a road runs.
    void back();

    const AddPrinterInfo& form() const { return form_; }
    bool showModel() const { return showModel_; }
    bool isBusy() const { return busy_; }
    bool isClosed() const { return closed_; }
    const QList<InfoItem>& failures() const { return failures_; }
    const QList<SelItem>& groupChoices() const { return groupChoices_; }
    const QList<SelItem>& modelChoices() const { return modelChoices_; }
    const QList<SelItem>& serialPorts() const { return serialPorts_; }
    const QList<SelItem>& interfaceKinds() const { return interfaceKinds_; }

    WidgetDialog* frame() const { return frame_; }

protected:
    // A press outside the dialog closes it like cancel (so not while a road runs).
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    SelectWidget* groupSelect() const { return groupSelect_; }
    InputWidget* nameInput() const { return nameInput_; }
    FuzzySearchWidget* modelPicker() const { return modelPicker_; }
    SelectWidget* kindSelect() const { return kindSelect_; }
    // The port panel's content, which scrolls inside a fixed height.
    QScrollArea* portScroll() const { return portScroll_; }
    QWidget* usbPanel() const { return usbPanel_; }
    QWidget* comPanel() const { return comPanel_; }
    QWidget* tcpPanel() const { return tcpPanel_; }
    // The COM drop-downs: port, baud rate, parity, stop bits, flow control.
    QList<SelectWidget*> comSelects() const { return comSelects_; }
    InputWidget* ipInput() const { return ipInput_; }
    InputWidget* portInput() const { return portInput_; }
    InsButton* confirmButton() const { return confirm_; }
    InsButton* cancelButton() const { return cancel_; }

private:
    QCoro::Task<void> runSubmit();
    QCoro::Task<void> addSerialOrTcp();
    QCoro::Task<void> addUsb();
    QCoro::Task<std::vector<std::pair<QString, QString>>> getDeviceSnList();
    QCoro::Task<void> addPrinterBySn(QString sn, QString name, bool several);
    QCoro::Task<void> addPrinterBySnSteps(QString sn, QString name, bool several);
    QCoro::Task<void> getBroadcastList();
    void showAddCustomDialog();
    void finishUsbRun();
    void close();
    void setBusy(bool busy);
    void rebuild();
    void buildScreen();

    Callback callback_;
    ResultHandler onResult_;
    AddPrinterInfo form_;
    bool showModel_ = false;
    bool busy_ = false;
    bool closed_ = false;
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

    WidgetDialog* frame_ = nullptr;
    SelectWidget* groupSelect_ = nullptr;
    InputWidget* nameInput_ = nullptr;
    FuzzySearchWidget* modelPicker_ = nullptr;
    SelectWidget* kindSelect_ = nullptr;
    QScrollArea* portScroll_ = nullptr;
    QWidget* usbPanel_ = nullptr;
    QWidget* comPanel_ = nullptr;
    QWidget* tcpPanel_ = nullptr;
    QList<SelectWidget*> comSelects_;
    InputWidget* ipInput_ = nullptr;
    InputWidget* portInput_ = nullptr;
    InsButton* confirm_ = nullptr;
    InsButton* cancel_ = nullptr;
};

} // namespace molv
