#include "app/system_setting/navigation/system_parameter_navigation_state.h"

#include "app/authentication/current_user.h"
#include "app/request/read_dpi_by_config.h"
#include "app/tool/device/system_config.h"
#include "app/tool/log_utils.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"

namespace molv {

SystemParameterNavigationState::SystemParameterNavigationState(const PageFor& pageFor, QObject* parent)
    : QObject(parent), entries_(menu_map::allEntries(pageFor)) {
    updateMenuMap();
    // The subscription goes with this state: no count reaches it once it is gone.
    subscription_ = device_state::onCount(this, [this](int n) { detach(onCount(n)); });
}

QStringList SystemParameterNavigationState::shownKeys() const {
    QStringList keys;
    for (const MenuMap& entry : shown_) keys << entry.key;
    return keys;
}

void SystemParameterNavigationState::updateMenuMap() {
    molv::updateMenuMap(shown_, entries_,
                        menu_map::menuKeys(lastCount_, system_config::currentModelConfig(), currentUser()));
}

void SystemParameterNavigationState::onTap(int index) {
    currentIndex_ = index;
    emit pageChanged(index);
}

QCoro::Task<void> SystemParameterNavigationState::onCount(int n) {
    const int last = lastCount_;
    LogUtils::d(QStringLiteral("menu 监听打印机数量变化 ((event)> %1,已连接数量为%2").arg(n).arg(last));
    if (last == 0 && n > 0) system_config::getBatchPrinterConfig(HttpApi::batchIdsList(), HttpApi::printerAllList());
    if (n == 0) {
        currentIndex_ = 0;
        emit pageChanged(0);
    }
    // Stored before the read is awaited: an event that comes meanwhile compares with this count,
    // and a read that ends after a later event must not bring its older count back.
    lastCount_ = n;
    if (n == last || n < 1) {
        showMenu();
        return nothingToDo();
    }
    LogUtils::d(
        QStringLiteral("menu 监听打印机数量变化 实际有变化 _connectedPrinterCount-》%1 event->%2").arg(last).arg(n));
    const QList<qint64>& batch = HttpApi::batchIdsList();
    const QString handle = batch.isEmpty() ? QString() : HttpApi::printerIdMap().value(batch.first());
    // A later handler's own read overtakes this one, which then writes nothing.
    return dpiReads_.run(readDpiByConfig(handle), [this](QString dpi) {
        device_state::setResolution(dpi);
        LogUtils::d(QStringLiteral("menu 监听打印机数量变化 connectedPrinterDpi-》") + dpi);
        showMenu();
    });
}

void SystemParameterNavigationState::showMenu() {
    updateMenuMap();
    emit menuChanged();
}

} // namespace molv
