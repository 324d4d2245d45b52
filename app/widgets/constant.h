// Constants shared by the screens.
#pragma once
#include "platform/ui/navigator.h"

namespace molv {

class Constant {
public:
    // The key of the application's navigator, through which code outside a screen pushes routes.
    // Made on first use and never replaced; it lives in the UI library, so there is one per process.
    static NavigatorKey& globalNavKey() { return applicationNavigatorKey(); }
};

} // namespace molv
