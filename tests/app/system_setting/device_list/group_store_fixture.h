// The group dialogs' tests: a migrated store (SQLite or the test MariaDB) with the logged-in
// administrator, a navigator for the dialogs, and the toasts, error hook calls and debug log.
#pragma once
#include "app/authentication/current_user.h"
#include "app/databases/global_db.h"
#include "app/tool/assets.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/widgets/constant.h"
#include "app/widgets/toast.h"
#include "platform/engine/error_hook.h"
#include "platform/ui/navigator.h"
#include "platform/ui/screen_scale.h"
#include "tests/app/app_test_env.h"
#include "tests/app/widgets/dialog_store_fixture.h"

#include <QDirIterator>
#include <gtest/gtest.h>

namespace molv::test {

// Gives each test a store opened for its provider parameter, with the admin row as the current
// user and the navigator attached to the global key. Toasts and error hook calls are collected in
// lists, and teardown fails the test on any error still listed, so a test that expects one must
// remove it first. The helpers query the store again at each call.
class GroupStore : public testing::TestWithParam<PrismaProvider> {
protected:
    void SetUp() override {
        setUpAppTest();
        setToastHandler([this](const QString& t) { toasts << t; });
        setErrorHandler([this](const QString& m) { errors << m; });
        ScreenScale::instance().setWindowSize({1280, 720});
        navigator.resize(1280, 720);
        Constant::globalNavKey().attach(&navigator);
        // The skip leaves SetUp here, so no current user is set, yet TearDown still runs.
        if (!store.open(dir.path(), GetParam())) GTEST_SKIP() << "no test MariaDB";
        CurrentUser::set(userNamed(QStringLiteral("admin")).value());
    }
    void TearDown() override {
        operationLog();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        GlobalDB::instance().resetForTests();
        assets::setRootForTests({});
        // The handlers capture this fixture, so they must be gone before it is destroyed.
        setToastHandler({});
        setErrorHandler({});
        Constant::globalNavKey().attach(nullptr);
        CurrentUser::clearForTests();
        LogUtils::resetForTests();
    }

    bool mariaDb() const { return GetParam() == PrismaProvider::mysql; }
    std::optional<User> userNamed(const QString& name) {
        for (const User& u : store.users())
            if (u.userName == name) return u;
        return std::nullopt;
    }
    std::vector<TbGroup> groups() { return await(store.client().tbGroup().findMany()); }
    std::optional<TbGroup> groupNamed(const QString& name) {
        for (const TbGroup& g : groups())
            if (g.name == name) return g;
        return std::nullopt;
    }
    // Replaces the user's whole id list; to add a group, pass the old ids too.
    void setGroupIds(std::int64_t userId, const QString& ids) {
        UserUpdateInput change;
        change.groupIds = StringFieldUpdateOperationsInput{ids};
        await(store.client().user().update(change, UserWhereUniqueInput{userId}));
    }
    // Every debug-log line written so far.
    QString debugLog() {
        // Buffered lines must reach the files before these are read.
        log::flush();
        QString text;
        // Subdirectories are not searched, and a missing folder yields an empty text.
        for (QDirIterator it(dir.path() + QStringLiteral("/molvLinkDatabases/logs"), QDir::Files); it.hasNext();)
            text += readFile(it.next());
        return text;
    }

    // Declared before the store, so the directory is destroyed after it.
    ProgramDir dir;
    DialogStore store;
    Navigator navigator;
    QStringList toasts, errors;
};

// Test name suffixes must be unique: any provider but mysql becomes "Sqlite".
inline std::string storeName(const testing::TestParamInfo<PrismaProvider>& info) {
    return info.param == PrismaProvider::mysql ? "MariaDb" : "Sqlite";
}

} // namespace molv::test
