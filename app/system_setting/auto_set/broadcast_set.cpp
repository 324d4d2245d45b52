/*
 * Draws the settings dialog from a BroadcastSetState and hands presses and edits back to it.
 * build() makes the widgets at the start and again on each rescale, while the devices, the
 * selected row and the edits stay in the state. A finished search or a row choice changes the
 * state first, and its signals then lead to showDevices() or showSelected(), which fill the
 * widgets; address edits are stored without a signal. Each build sets the widget members anew, so
 * a pointer from the accessors should not be kept across a rescale.
 */
#include "app/system_setting/auto_set/broadcast_set.h"

#include "app/system_setting/page_button.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_input.h"
#include "app/widgets/controls/ins_radio_group.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/controls/segmented_input.h"
#include "app/widgets/dialog/dialog_support.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace molv {

namespace {
constexpr double kWidth = 974;
constexpr double kRowHeight = 50;
constexpr double kPortWidth = 230;

// The untranslated key is also the object name, so the label can be found under any language.
QLabel* rowLabel(const QString& key, QWidget* parent) {
    auto* label = new QLabel(molv::tr(key), parent);
    label->setObjectName(key);
    label->setFont(app_style::font(ssp(18)));
    return label;
}
} // namespace

// Making the state empties the list of found printers, which is shared beyond this dialog, so a
// new dialog starts without devices. Both members must be set before build(), which reads the
// state and hands onClose_ to the frame.
BroadcastSet::BroadcastSet(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), state_(new BroadcastSetState(this)),
      onClose_(onClose ? std::move(onClose) : std::function<void()>([this] { dialog_support::close(this); })) {
    setObjectName(QStringLiteral("broadcastSet"));
    build();
    // The devices and the edits live in the state: a new scale draws the dialog again around them.
    operator_place::redrawOnRescale(this, [this] { build(); });
    // Connected once here and not in build(), or each rescale would add another connection and the
    // slots would run several times per signal.
    connect(state_, &BroadcastSetState::devicesChanged, this, &BroadcastSet::showDevices);
    connect(state_, &BroadcastSetState::selectionChanged, this, &BroadcastSet::showSelected);
    bindReports(state_->reports(), this);
}

void BroadcastSet::build() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(int(sw(20)));

    auto* left = new QVBoxLayout;
    // A button press cannot await the search's task, so it is detached. During a running search or
    // save the press does nothing.
    search_ = pageButton(QStringLiteral("search"), [this] { detach(state_->search()); });
    left->addWidget(search_, 0, Qt::AlignLeft);
    list_ = new QListWidget(body);
    list_->setObjectName(QStringLiteral("broadcastDevices"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setStyleSheet(QStringLiteral("QListWidget { background: #ffffff; border: none; }"
                                        "QListWidget::item { color: %1; background: #ffffff; }"
                                        "QListWidget::item:selected { color: #ffffff; background: #0d2f6e; }")
                             .arg(app_style::css(app_style::titleBlue())));
    list_->setFont(app_style::font(ssp(18)));
    list_->setMinimumWidth(int(sw(260)));
    // itemClicked comes from the user's clicks only, so setCurrentRow() in showSelected() does not
    // lead back into selectRow().
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { state_->selectRow(list_->row(item)); });
    left->addWidget(list_, 1);
    row->addLayout(left, 1);
    row->addWidget(buildSettings(), 2);
    column->addLayout(row, 1);
    // Without a selected printer, or while an exchange runs, save() returns without sending
    // anything.
    save_ = pageButton(QStringLiteral("save"), [this] { state_->save(); });
    column->addWidget(save_, 0, Qt::AlignCenter);

    WidgetDialogOptions o;
    o.child = body;
    o.width = sw(kWidth);
    o.absoluteWidth = true;
    o.onBack = onClose_;
    dialog_support::setFrame(this, frame_, new WidgetDialog(o, this));
    // Must come last: it fills the list and, through showSelected(), every settings field, so all
    // of them have to exist. After a rescale this brings the devices and edits back from the
    // state.
    showDevices();
}

QWidget* BroadcastSet::buildSettings() {
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setVerticalSpacing(int(sh(14)));
    grid->setHorizontalSpacing(int(sw(14)));
    const QList<QLabel*> labels{
        rowLabel(QStringLiteral("ipAddress"), content), rowLabel(QStringLiteral("SubnetMask"), content),
        rowLabel(QStringLiteral("DefaultGateway"), content), rowLabel(QStringLiteral("port"), content)};
    // The three address boxes write each edit straight into the selected device; with none
    // selected the state drops it.
    ip_ = new InsIpInput(
        QString(), QStringLiteral("."), false, [this](const QString& t) { state_->setIp(t); }, content);
    mask_ = new InsIpInput(
        QString(), QStringLiteral("."), false, [this](const QString& t) { state_->setMask(t); }, content);
    gateway_ = new InsIpInput(
        QString(), QStringLiteral("."), false, [this](const QString& t) { state_->setGateway(t); }, content);
    InsInputOptions port;
    // Shown as the search gave it ("null" when the printer named none).
    port.width = sw(kPortWidth);
    port.readOnly = true;
    port_ = new InsInput(port, content);
    const QList<QWidget*> fields{ip_, mask_, gateway_, port_};
    // Labels and fields are paired by position, so both lists need the same length and order. They
    // take grid rows 0 to 3, and the two rows below are numbered by hand.
    for (int i = 0; i < labels.size(); ++i) {
        grid->addWidget(labels[i], i, 0);
        grid->addWidget(fields[i], i, 1, Qt::AlignLeft);
    }
    dhcp_ = new QCheckBox(molv::tr(QStringLiteral("DHCPSetting")), content);
    dhcp_->setObjectName(QStringLiteral("DHCPSetting"));
    dhcp_->setFont(app_style::font(ssp(18)));
    // clicked, unlike toggled, is not emitted by setChecked(). setDhcp() signals a selection
    // change that runs showSelected(), which sets this box again, so toggled could feed back into
    // the state.
    connect(dhcp_, &QCheckBox::clicked, this, [this](bool on) { state_->setDhcp(on); });
    grid->addWidget(dhcp_, 4, 0, 1, 2);
    // The values 1 and 2 are those of Device::type, which showSelected() passes on as it is.
    type_ = new InsRadioGroup({{molv::tr(QStringLiteral("netGroupName")), 1}, {molv::tr(QStringLiteral("Wifi")), 2}}, 1,
                              true, {}, content);
    grid->addWidget(type_, 5, 0, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    return new Panel(molv::tr(QStringLiteral("Setting")), content, true);
}

// The rows are made again only when a search replaced the list.
void BroadcastSet::showDevices() {
    const QList<Device>& devices = state_->devices();
    list_->clear();
    for (const Device& d : devices) {
        // Giving the list as parent also appends the item. Each device gets a row in list order,
        // so a row number is the device's index, as selectRow() expects.
        auto* item = new QListWidgetItem(d.sn, list_);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(0, int(sh(kRowHeight))));
    }
    // A search sets the selected row to 0, so its first printer is shown at once; an empty result
    // clears the fields.
    showSelected();
}

// Set after a search, a row choice and a DHCP change; the address boxes store their edits in place
// and are set here only. An address that is not four parts of digits shows empty boxes.
void BroadcastSet::showSelected() {
    // Points into the shared device list, so it is used at once and not kept: the next search
    // replaces the list. It is null when no device is there, and then the texts are empty, DHCP is
    // off and the interface is 1.
    const Device* selected = state_->selected();
    if (selected) list_->setCurrentRow(state_->selectedRow());
    ip_->setValue(selected ? selected->ip : QString());
    mask_->setValue(selected ? selected->mask : QString());
    gateway_->setValue(selected ? selected->gateway : QString());
    port_->setValue(selected ? selected->port : QString());
    dhcp_->setChecked(selected && selected->dhcp);
    type_->setValue(selected ? selected->type : 1);
}

QPointer<BroadcastSet> BroadcastSet::open(QWidget* context) {
    // The empty onClose makes the constructor put in its own, which closes the dialog. The
    // QPointer turns null once the dialog is destroyed, so callers must test it before each use.
    QPointer<BroadcastSet> dialog(new BroadcastSet({}));
    return dialog_support::show(context, dialog) ? dialog : nullptr;
}

} // namespace molv
