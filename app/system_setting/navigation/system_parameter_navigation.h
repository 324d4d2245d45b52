// The settings shell on the route "system_setting": the menu column beside the page area, over
// its state; it provides the parameter-type component to its pages and shows the device list's
// reports, and its result dialog while it is on screen.
#pragma once
#include "app/system_setting/navigation/system_parameter_navigation_state.h"

#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

namespace molv {

class MenuList;
class ParameterTypeBloc;

// Holds one page per menu entry: a page is made when shown and closed when another is shown,
// unless its entry keeps it alive.
class PageArea : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageArea(QList<MenuMap> pages, QWidget* parent = nullptr);
    void jumpToPage(int index);
    int page() const { return current_; }
    QWidget* pageWidget(int index) const;

private:
    QList<MenuMap> pages_; // by index
    QHash<int, QPointer<QWidget>> made_;
    int current_ = -1;
};

class SystemParameterNavigation : public QWidget {
    Q_OBJECT
public:
    explicit SystemParameterNavigation(QWidget* parent = nullptr);
    ~SystemParameterNavigation() override;

    SystemParameterNavigationState* state() const { return state_; }
    MenuList* menuList() const { return menuList_; }
    PageArea* pageArea() const { return pageArea_; }
    ParameterTypeBloc* parameterTypeBloc() const { return bloc_; }

    // Makes the page of a menu key (the device list, the printer pages, the placeholders).
    static QWidget* makePage(const QString& key);

private:
    void showResults();
    bool isShown() const;

    SystemParameterNavigationState* state_ = nullptr;
    ParameterTypeBloc* bloc_ = nullptr;
    MenuList* menuList_ = nullptr;
    PageArea* pageArea_ = nullptr;
};

} // namespace molv
