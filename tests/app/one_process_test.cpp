// Each case starts as it does in a process of its own (as ctest runs it): a run of the whole
// program in one process must not hand one case the local database that an earlier case opened in
// its own, since removed, program folder.
#include "app/databases/global_db.h"

#include <gtest/gtest.h>

namespace {

class FreshLocalDatabase : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { molv::GlobalDB::instance().resetForTests(); }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshLocalDatabase);
    return true;
}();

} // namespace
