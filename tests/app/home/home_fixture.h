// What the till tests share: a fake scale driver on the channel, a fresh keyword, the design
// scale at 1280 x 720, the error hook collected, and taps on keys.
#pragma once
#include "app/home/home_bloc.h"
#include "app/home/product_repository.h"
#include "platform/engine/error_hook.h"
#include "platform/ui/screen_scale.h"
#include "tests/support/fake_scale_driver.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace molv::test {

struct HomeFixture : ::testing::Test {
    ProgramDir dir;
    std::unique_ptr<scale::FakeScaleDriver> driver = std::make_unique<scale::FakeScaleDriver>();
    QStringList errors;

    HomeFixture() {
        ProductRepository::instance().resetForTests();
        ScreenScale::instance().setWindowSize({1280, 720});
        setErrorHandler([this](const QString& message) { errors << message; });
    }
    ~HomeFixture() override {
        settle();
        setErrorHandler({});
        ProductRepository::instance().resetForTests();
    }

    // Lets queued deliveries (readings, published options, channel replies) run.
    static void settle() {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    void send(const QCborMap& reading) {
        test::await(driver->send(reading));
        settle();
    }
    static QCborMap reading(const QString& mode, const QString& net = QStringLiteral("1.000"),
                            const QString& tare = QStringLiteral("0.000"), const QString& unit = QStringLiteral("kg")) {
        return scale::FakeScaleDriver::reading(mode, unit, net, tare);
    }
    static void tap(QWidget* key) {
        ASSERT_NE(key, nullptr);
        QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
        settle();
    }
};

} // namespace molv::test
