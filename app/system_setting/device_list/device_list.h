// The device list page (menu entry "deviceList"): tool bar, the group button, connect and
// disconnect, and the table of the user's groups. A thin view over DeviceListState, which outlives
// the page (the settings shell shows the state's reports and results); made anew each time it is
// shown.
#pragma once
#include "app/request/http_api.h"
#include "app/widgets/controls/icon_model.h"

#include <QWidget>
#include <functional>

namespace molv {

class DeviceListState;
class GroupAbleDataTable;
class InsButton;

class DeviceList : public QWidget {
    Q_OBJECT
public:
    explicit DeviceList(QWidget* parent = nullptr);

    DeviceListState* state() const { return state_; }
    GroupAbleDataTable* table() const { return table_; }
    IconModel* toolBar() const { return toolBar_; }
    InsButton* groupButton() const { return groupButton_; }
    InsButton* connectButton() const { return connectButton_; }
    InsButton* disconnectButton() const { return disconnectButton_; }
    // The tool bar's entry ids the user sees, fixed when the page was made.
    const QList<int>& toolIds() const { return toolIds_; }

    // The tool bar's actions: 1 add a printer, 2 delete the ticked ones, 3 refresh.
    void onTool(int id);
    void addNewGroup();

private:
    // The tool bar, the buttons and the table at the window's current scale.
    void build(const QList<IconText>& entries);
    void redraw();

    DeviceListState* state_;
    QWidget* content_ = nullptr;
    GroupAbleDataTable* table_ = nullptr;
    IconModel* toolBar_ = nullptr;
    InsButton* groupButton_ = nullptr;
    InsButton* connectButton_ = nullptr;
    InsButton* disconnectButton_ = nullptr;
    QList<int> toolIds_;
};

} // namespace molv
