#include "app/tool/reports.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace molv {

// Whoever owns the reports goes while its busy phase is open (a page closed mid-job): the phase
// ends with it, and an owner that is idle ends nothing that another one opened.
TEST(ReportsTest, AnOpenBusyPhaseEndsWithItsReportsAndOnlyThen) {
    QObject listener;
    QStringList seen;
    const auto listen = [&](Reports* r) {
        QObject::connect(r, &Reports::busyChanged, &listener,
                         [&](bool busy, const QString& label) { seen << (busy ? label : QStringLiteral("idle")); });
    };
    auto busy = std::make_unique<Reports>();
    listen(busy.get());
    busy->busy(QStringLiteral("reading"));
    busy.reset();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("reading"), QStringLiteral("idle")}));

    seen.clear();
    auto ended = std::make_unique<Reports>();
    listen(ended.get());
    ended->busy(QStringLiteral("writing"));
    ended->idle();
    ended.reset();
    auto never = std::make_unique<Reports>();
    listen(never.get());
    never.reset();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("writing"), QStringLiteral("idle")}));
}

} // namespace molv
