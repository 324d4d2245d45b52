// The application's navigator as the screen tests hold it in place of the main window: the global
// navigator key and the overlay on it at the design size, and its close at the end of a test.
#pragma once
#include "app/widgets/constant.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

namespace molv::test {

inline void openAppWindow(Navigator& nav) {
    Constant::globalNavKey().attach(&nav);
    nav.resize(1280, 720);
    OverlayHost::setHost(&nav);
}

// Closes every page and lets what they left run; no error reached the error hook (`errors`) until
// then, and the overlay is gone.
inline void closeAppWindow(Navigator& nav, const QStringList& errors) {
    nav.replaceStack({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    OverlayHost::dismissLoading();
    OverlayHost::setHost(nullptr);
}

} // namespace molv::test
