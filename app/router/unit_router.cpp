/*
 * Builds a new page for each route request, asking the replaceable factories first and the
 * built-in pages second.
 */
#include "app/router/unit_router.h"

#include "app/home/home_page.h"
#include "app/login/login_page.h"
#include "app/router/placeholder_page.h"
#include "app/system_setting/navigation/system_parameter_navigation.h"

#include <QHash>

namespace molv {

namespace {

QHash<QString, UnitRouter::PageFactory>& overrides() {
    static QHash<QString, UnitRouter::PageFactory> table;
    return table;
}

// Pages are made without a parent, so the receiver of the Route has to take ownership.
QWidget* builtInPage(const QString& name) {
    if (name == QLatin1String("login")) return new LoginPage;
    if (name == QLatin1String("system_setting")) return new SystemParameterNavigation;
    if (name == HomePage::routeName) return new HomePage;
    return nullptr;
}

} // namespace

Route UnitRouter::generateRoute(const QString& name) {
    const auto it = overrides().constFind(name);
    // A factory that returns null leads to the empty Route below; the built-in page of that name
    // is not tried.
    QWidget* page = it != overrides().constEnd() ? (*it)() : builtInPage(name);
    if (!page) return Route{};
    return Right2LeftRouter::route(page);
}

void UnitRouter::setPageFactory(const QString& name, PageFactory factory) {
    if (factory)
        overrides()[name] = std::move(factory);
    else
        overrides().remove(name);
}

} // namespace molv
