/*
 * Wires the settings shell: a menu column, a stack of pages beside it and a state object between
 * them. A tap goes to the state's onTap, and its pageChanged signal comes back to switch the page
 * and update the menu, so a page change the state makes by itself takes the same path. The page
 * area builds pages on demand through factories that end in makePage. Results of the device list
 * arrive by signal and open a dialog if the shell is visible and not covered by another route.
 */
#include "app/system_setting/navigation/system_parameter_navigation.h"

#include "app/system_setting/advanced_set/advanced_set.h"
#include "app/system_setting/auto_set/auto_set.h"
#include "app/system_setting/basic_set/basic_set.h"
#include "app/system_setting/device_list/device_list.h"
#include "app/system_setting/device_list/device_list_state.h"
#include "app/system_setting/function_test/function_test.h"
#include "app/system_setting/help/help_logs.h"
#include "app/system_setting/logs/logs.h"
#include "app/system_setting/navigation/console_session.h"
#include "app/system_setting/navigation/menu_list.h"
#include "app/system_setting/navigation/parameter_type_bloc.h"
#include "app/system_setting/navigation/setting_pages.h"
#include "app/system_setting/port_set/port_set.h"
#include "app/system_setting/printer_info/printer_info.h"
#include "app/system_setting/tools/tools.h"
#include "app/system_setting/user/user.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/report/report_binder.h"
#include "platform/ui/navigator.h"
#include "platform/ui/provider.h"

#include <QHBoxLayout>
#include <algorithm>

namespace molv {

PageArea::PageArea(QList<MenuMap> pages, QWidget* parent) : QStackedWidget(parent), pages_(std::move(pages)) {
    // jumpToPage uses the index as a position in this list, so the entries must be in order and
    // their indexes must run from 0 without gaps.
    std::sort(pages_.begin(), pages_.end(), [](const MenuMap& a, const MenuMap& b) { return a.index < b.index; });
}

QWidget* PageArea::pageWidget(int index) const {
    return made_.value(index).data();
}

void PageArea::jumpToPage(int index) {
    if (index < 0 || index >= pages_.size()) return;
    // Asking for the current page again leaves it as it is, unless its widget was deleted
    // meanwhile: the QPointer is then null and the page is made anew.
    if (index == current_ && made_.value(index)) return;
    // Going from 2 to 5 with entry 2 not kept alive takes page 2 out of made_ and the stack, so a
    // return to 2 builds a new one. deleteLater lets a handler of the old page that is still
    // running finish first.
    if (current_ >= 0 && current_ != index && !pages_[current_].keepAlive) {
        if (QWidget* old = made_.take(current_)) {
            removeWidget(old);
            old->deleteLater();
        }
    }
    current_ = index;
    QWidget* page = made_.value(index);
    if (!page) {
        page = pages_[index].page ? pages_[index].page() : new QWidget;
        made_.insert(index, page);
        addWidget(page);
    }
    setCurrentWidget(page);
}

QWidget* SystemParameterNavigation::makePage(const QString& key) {
    if (key == QLatin1String("deviceList")) return new DeviceList;
    if (key == QLatin1String("printerInfo")) return new PrinterInfo;
    if (key == QLatin1String("basicSet")) return new BasicSet;
    if (key == QLatin1String("functionTest")) return new FunctionTest;
    if (key == QLatin1String("user")) return new user_page::User;
    if (key == QLatin1String("logs")) return new Logs;
    if (key == QLatin1String("portSet")) return new PortSet;
    if (key == QLatin1String("adminTools")) return new Tools;
    if (key == QLatin1String("advancedSet")) return new AdvancedSet;
    if (key == QLatin1String("AutoSet")) return new AutoSet;
    if (key == QLatin1String("help")) return new HelpLogs;
    // The comparison is case-sensitive; a key without a branch above still gets a page, titled by
    // that key.
    return new SettingPlaceholder(key);
}

SystemParameterNavigation::SystemParameterNavigation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("systemParameterNavigation"));
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Qt::white);
    setPalette(ground);
    state_ = new SystemParameterNavigationState(
        [](const QString& key) {
            return std::function<QWidget*()>([key] { return SystemParameterNavigation::makePage(key); });
        },
        this);
    bloc_ = new ParameterTypeBloc(this);
    // Must come before jumpToPage(0) below, which builds the first page: pages get the component
    // from this shell.
    provider::provide(this, bloc_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    menuList_ = new MenuList(
        state_->currentIndex(), &state_->shownEntries(), [this](int index) { state_->onTap(index); }, this);
    row->addWidget(menuList_);
    pageArea_ = new PageArea(state_->entries(), this);
    row->addWidget(pageArea_, 1);
    // Called directly because the state starts at index 0 without a signal, and pageChanged is
    // connected only below.
    pageArea_->jumpToPage(0);

    connect(state_, &SystemParameterNavigationState::pageChanged, this, [this](int index) {
        pageArea_->jumpToPage(index);
        menuList_->setCurrentIndex(index);
        menuList_->rebuild();
    });
    connect(state_, &SystemParameterNavigationState::menuChanged, menuList_, &MenuList::rebuild);
    // The shell, not the device list's page, shows what that state reports: a connect may end after
    // a menu tap closed the page.
    bindReports(ConsoleSession::current().deviceList().reports(), this);
    connect(&ConsoleSession::current().deviceList(), &DeviceListState::resultsReady, this,
            &SystemParameterNavigation::showResults);
}

SystemParameterNavigation::~SystemParameterNavigation() {
    // Runs while the pages and the component still exist; QWidget's destructor deletes the
    // children afterwards.
    bloc_->close();
}

bool SystemParameterNavigation::isShown() const {
    const Navigator* nav = Navigator::of(this);
    // Without a Navigator, visibility alone decides.
    return isVisible() && (!nav || nav->topPage() == this);
}

void SystemParameterNavigation::showResults() {
    DeviceListState& list = ConsoleSession::current().deviceList();
    // A task that ended while the shell was gone or covered shows nothing; its rows wait for the
    // next refresh to clear them.
    if (!isShown() || list.results().isEmpty()) return;
    showCustomDialog(this, new InfoList(list.results()), [] { ConsoleSession::current().deviceList().clearResults(); });
}

} // namespace molv
