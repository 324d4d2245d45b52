// The broadcast network settings dialog (`BroadcastSet`): "search" and the printers found on the left,
// the selected printer's address, mask, gateway, port, DHCP flag and interface on the right, "save"
// under both. A view over BroadcastSetState.
#pragma once
#include "app/system_setting/auto_set/broadcast_set_state.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QListWidget;

namespace molv {

class InsButton;
class InsInput;
class InsIpInput;
class InsRadioGroup;
class WidgetDialog;

class BroadcastSet : public QWidget {
    Q_OBJECT
public:
    // onClose: what the close icon does; without one it closes the dialog.
    explicit BroadcastSet(std::function<void()> onClose, QWidget* parent = nullptr);

    // Shows the dialog over the navigator of context, with a close icon that closes it.
    static QPointer<BroadcastSet> open(QWidget* context);

    BroadcastSetState* state() const { return state_; }
    WidgetDialog* frame() const { return frame_; }
    InsButton* searchButton() const { return search_; }
    InsButton* saveButton() const { return save_; }
    QListWidget* deviceList() const { return list_; }
    InsIpInput* ipInput() const { return ip_; }
    InsIpInput* maskInput() const { return mask_; }
    InsIpInput* gatewayInput() const { return gateway_; }
    InsInput* portInput() const { return port_; }
    QCheckBox* dhcpBox() const { return dhcp_; }
    InsRadioGroup* typeGroup() const { return type_; }

private:
    void build();
    QWidget* buildSettings();
    void showDevices();
    void showSelected();

    BroadcastSetState* state_;
    std::function<void()> onClose_;
    WidgetDialog* frame_ = nullptr;
    InsButton* search_ = nullptr;
    InsButton* save_ = nullptr;
    QListWidget* list_ = nullptr;
    InsIpInput* ip_ = nullptr;
    InsIpInput* mask_ = nullptr;
    InsIpInput* gateway_ = nullptr;
    InsInput* port_ = nullptr;
    QCheckBox* dhcp_ = nullptr;
    InsRadioGroup* type_ = nullptr;
};

} // namespace molv
