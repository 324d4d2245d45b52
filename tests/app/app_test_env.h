// The app's process-wide pieces as its screen and dialog tests start from: the built translations
// in English, the log, no local database opened yet, the assets of the build.
#pragma once
#include "app/databases/global_db.h"
#include "app/tool/assets.h"
#include "app/tool/log_utils.h"
#include "tests/support/test_env.h"

namespace molv::test {

inline void setUpAppTest() {
    useBuiltTranslations();
    LogUtils::init();
    GlobalDB::instance().resetForTests();
    assets::setRootForTests(QStringLiteral(MOLV_TEST_DATA_DIR));
}

} // namespace molv::test
