/*
 * Draws the add-printer dialog from the form that AddPrinterState keeps. Edits go from the widgets
 * into that form, and the state's signals bring it back: showChoices() renews the lists and then
 * the values, showForm() the values and which rows are visible. The confirm runs the state's task
 * through runBusy(), and closing hands the form to the result handler. buildScreen() must run
 * before either show method, because it makes the widgets they fill.
 */
#include "app/widgets/add_printer/add_printer.h"

#include "app/widgets/controls/column_scroll.h"
#include "app/widgets/controls/fuzzy_search_widget.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/dialog/dialog_support.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QLabel>
#include <QVBoxLayout>

namespace molv {

using namespace add_printer;

namespace {

// The rows are named after their label keys, so that tests find them.
SelectWidget* select(const QString& labelKey, QList<SelItem> items, std::function<void(const QVariant&)> onChanged,
                     QWidget* parent) {
    SelectWidgetOptions o;
    o.items = std::move(items);
    o.label = molv::tr(labelKey);
    o.onChanged = std::move(onChanged);
    auto* select = new SelectWidget(o, parent);
    select->setObjectName(labelKey);
    return select;
}

InputWidget* input(const QString& labelKey, std::function<void(const QString&)> onChanged, QWidget* parent) {
    InputWidgetOptions o;
    o.label = molv::tr(labelKey);
    // As wide as the drop-downs above and below it.
    o.width = SelectWidgetOptions{}.width;
    o.onChanged = std::move(onChanged);
    auto* input = new InputWidget(o, parent);
    input->setObjectName(labelKey);
    return input;
}

// An absent text becomes an invalid QVariant and an empty one a valid QVariant, so the two stay
// apart on the way to a drop-down.
QVariant optionalValue(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}

} // namespace

AddPrinter::AddPrinter(Callback callback, QWidget* parent)
    : DialogShell({0.45, true, true}, parent), state_(new AddPrinterState(std::move(callback), this)) {
    buildScreen();
    showChoices();
    // The form lives in the state: a new scale draws the dialog again around it.
    operator_place::redrawOnRescale(this, [this] {
        buildScreen();
        showChoices();
    });
    connect(state_, &AddPrinterState::choicesChanged, this, &AddPrinter::showChoices);
    connect(state_, &AddPrinterState::changed, this, &AddPrinter::showForm);
    bindReports(state_->reports(), this);
    connect(state_, &AddPrinterState::failuresReported, this, &AddPrinter::showAddCustomDialog);
    connect(state_, &AddPrinterState::finished, this, &AddPrinter::closeDialog);
    // The loads start after the connections above, so that no signal they cause can be missed by
    // the view.
    detach(state_->getGroupList());
    state_->getJsonData();
}

AddPrinter::~AddPrinter() = default;

QPointer<AddPrinter> AddPrinter::open(QWidget* context, Callback callback, ResultHandler onResult) {
    auto* dialog = new AddPrinter(std::move(callback));
    // Set before the dialog is shown, so that no close can come ahead of the handler.
    dialog->setResultHandler(std::move(onResult));
    // Turns null by itself once the dialog is deleted, so a caller may keep the answer without
    // owning the dialog. A null answer also means that showOver() did not show it.
    QPointer<AddPrinter> shown(dialog);
    return showOver(context, dialog) ? shown : nullptr;
}

// Makes the widgets anew and points the members at them, on a rescale too. The handlers therefore
// capture `this` and reach widgets through the members; a captured widget pointer would go stale.
// No form values are set here, so a draw has to follow.
void AddPrinter::buildScreen() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The rows above the port panel are indented as far as the panel's own rows, so that every
    // label and every box of the dialog stands in one column.
    auto* top = new QVBoxLayout;
    column->addLayout(top);

    groupSelect_ = select(
        QStringLiteral("grouping"), {}, [this](const QVariant& v) { state_->chooseGroup(v.toLongLong()); }, body);
    top->addWidget(groupSelect_);
    // Typed text goes into the form without a redraw, since the box already shows it. The address
    // and port inputs below work the same way.
    nameInput_ = input(
        QStringLiteral("name"), [this](const QString& t) { state_->form().name = t; }, body);
    top->addWidget(nameInput_);
    modelPicker_ = new FuzzySearchWidget(
        {}, [this](const QString& m) { state_->form().model = m; }, 210, 130, 35, body);
    modelPicker_->setObjectName(QStringLiteral("model"));
    top->addWidget(modelPicker_);

    auto* port = new QWidget;
    auto* portColumn = new QVBoxLayout(port);
    portColumn->setContentsMargins(0, 0, 0, 0);
    kindSelect_ = select(QStringLiteral("portType"), state_->interfaceKinds(), {}, port);
    // The kind follows from the group, as applyGroup() writes it into the form, so the operator
    // sees it but cannot change it.
    kindSelect_->setDisabled(true);
    portColumn->addWidget(kindSelect_);

    usbPanel_ = new QLabel(molv::tr(QStringLiteral("autoIdentify")), port);
    usbPanel_->setObjectName(QStringLiteral("usbPanel"));
    portColumn->addWidget(usbPanel_);

    comPanel_ = new QWidget(port);
    comPanel_->setObjectName(QStringLiteral("comPanel"));
    auto* comColumn = new QVBoxLayout(comPanel_);
    comColumn->setContentsMargins(0, 0, 0, 0);
    // A drop-down shows the value it is given: each choice goes into the form and is drawn again.
    const auto onChoice = [this](std::function<void(const QVariant&)> store) {
        // The returned handler is called long after onChoice has ended, so it has to own `store`;
        // a reference would dangle.
        return [this, store = std::move(store)](const QVariant& v) {
            store(v);
            showForm();
        };
    };
    // The order is fixed, because showChoices() and showForm() reach these by index: 0 port, 1
    // baud rate, 2 parity, 3 stop bit, 4 flow control. A new drop-down in the middle would shift
    // the values of those after it.
    comSelects_ = {
        select(QStringLiteral("portNumber"), {},
               onChoice([this](const QVariant& v) { state_->form().serialNumber = v.toString(); }), comPanel_),
        select(QStringLiteral("baudRate"), state_->baudRates(),
               onChoice([this](const QVariant& v) { state_->form().baudRate = v.toInt(); }), comPanel_),
        select(QStringLiteral("parityCheck"), state_->parities(),
               onChoice([this](const QVariant& v) { state_->form().parityCheck = v.toString(); }), comPanel_),
        select(QStringLiteral("stopBit"), state_->stopBits(),
               onChoice([this](const QVariant& v) { state_->form().stopBit = v.toString(); }), comPanel_),
        select(QStringLiteral("flowControl"), state_->flowControls(),
               onChoice([this](const QVariant& v) { state_->form().control = v.toString(); }), comPanel_),
    };
    for (SelectWidget* s : comSelects_) comColumn->addWidget(s);
    portColumn->addWidget(comPanel_);

    tcpPanel_ = new QWidget(port);
    tcpPanel_->setObjectName(QStringLiteral("tcpPanel"));
    auto* tcpColumn = new QVBoxLayout(tcpPanel_);
    tcpColumn->setContentsMargins(0, 0, 0, 0);
    ipInput_ = input(
        QStringLiteral("ipAddress"), [this](const QString& t) { state_->form().ip = t; }, tcpPanel_);
    portInput_ = input(
        QStringLiteral("port"), [this](const QString& t) { state_->form().port = t; }, tcpPanel_);
    tcpColumn->addWidget(ipInput_);
    tcpColumn->addWidget(portInput_);
    portColumn->addWidget(tcpPanel_);
    // Takes up the spare height, so that the few rows of a USB or Ethernet group stay at the top
    // instead of spreading out.
    portColumn->addStretch(1);

    // The port rows scroll up and down only: the panel is as wide as its widest row.
    auto* portScroll = new ColumnScroll;
    portScroll->setObjectName(QStringLiteral("portScroll"));
    portScroll->setWidget(port);
    // The rows stand on the panel's own ground (the scroll area would paint its grey).
    port->setAutoFillBackground(false);
    portScroll->viewport()->setAutoFillBackground(false);
    portScroll->setFixedHeight(qRound(sh(400)));
    auto* panel = new Panel(molv::tr(QStringLiteral("portInfo")), portScroll, false, body);
    column->addWidget(panel);
    // The indent is read from the finished panel, which is why the top rows get their margins this
    // late although they were laid out first.
    const QMargins inset = panel->layout()->contentsMargins();
    top->setContentsMargins(inset.left(), 0, inset.right(), 0);

    QList<QLabel*> labels{groupSelect_->labelBox(), nameInput_->labelBox(), modelPicker_->labelBox(),
                          kindSelect_->labelBox(),  ipInput_->labelBox(),   portInput_->labelBox()};
    // Labels in panels that are hidden at the moment count too, so the column does not shift when
    // another group brings them into view.
    for (SelectWidget* s : comSelects_) labels.append(s->labelBox());
    dialog_support::shareLabelWidth(labels);

    buildFrame(body, [this] { detach(submitAdd()); });
}

// The lists of the drop-downs and the picker are set only when the state made them again.
void AddPrinter::showChoices() {
    groupSelect_->setItems(state_->groupChoices());
    modelPicker_->setItems(state_->modelChoices());
    comSelects_[0]->setItems(state_->serialPorts());
    // New lists need their values set again, so each renewal ends with a full draw of the form.
    showForm();
}

// Draws the whole form, whatever changed. Rows of another connection kind are only hidden: what
// was entered there stays in the form.
void AddPrinter::showForm() {
    const AddPrinterInfo& form = state_->form();
    groupSelect_->setValue(QVariant::fromValue<qlonglong>(form.groupId));
    // A broadcast group needs no name from the operator, because broadcastRow() takes the name
    // from the printer that was found.
    nameInput_->setVisible(form.interface != kBroadcast);
    nameInput_->setValue(form.name);
    modelPicker_->setVisible(state_->showModel());
    kindSelect_->setValue(form.interface);
    // At most one of the three panels is visible; a broadcast group (3) shows none of them.
    usbPanel_->setVisible(form.interface == kUsb);
    comPanel_->setVisible(form.interface == kCom);
    tcpPanel_->setVisible(form.interface == kEthernet);
    comSelects_[0]->setValue(optionalValue(form.serialNumber));
    // The baud rate is a plain number and 0 until set, which is no entry of baudRates(); choosing
    // a COM group makes it 115200.
    comSelects_[1]->setValue(form.baudRate);
    comSelects_[2]->setValue(optionalValue(form.parityCheck));
    comSelects_[3]->setValue(optionalValue(form.stopBit));
    comSelects_[4]->setValue(optionalValue(form.control));
    ipInput_->setValue(form.ip.value_or(QString()));
    portInput_->setValue(form.port.value_or(QString()));
}

QCoro::Task<void> AddPrinter::submitAdd() {
    // Passes on a way to start the task, not a started one, so that runBusy() can leave it
    // unstarted while another runs.
    return runBusy([this] { return state_->submitAdd(); });
}

void AddPrinter::showAddCustomDialog() {
    // The result dialog's handler may run after this dialog and its state are gone; the guarded
    // pointer then skips the clearing instead of touching a deleted object.
    const QPointer<AddPrinterState> state(state_);
    showCustomDialog(this, new InfoList(state_->failures()), [state] {
        if (state) state->clearFailures();
    });
}

void AddPrinter::closed() {
    // Both are copied first, because the handler may delete this dialog, and with it the form and
    // the very function that is running.
    const AddPrinterInfo result = state_->form();
    const ResultHandler onResult = onResult_;
    if (onResult) onResult(result);
}

} // namespace molv
