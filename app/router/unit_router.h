// The named routes of the application's navigator.
#pragma once
#include "platform/ui/navigator.h"

#include <QString>
#include <functional>

class QWidget;

namespace molv {

// A page that slides in from the right (the navigator runs the transition).
class Right2LeftRouter {
public:
    static Route route(QWidget* page) { return Route{page, true}; }
};

class UnitRouter {
public:
    UnitRouter() = delete;

    using PageFactory = std::function<QWidget*()>;

    // "login", "system_setting" and "home_shop", compared exactly; any other name gives a null page,
    // for which the navigator shows its "No route defined for " page with the plain transition.
    static Route generateRoute(const QString& name);

    // Replaces the page of one route (the settings shell and the till take their places this way);
    // an empty factory restores the built-in page.
    static void setPageFactory(const QString& name, PageFactory factory);
};

} // namespace molv
