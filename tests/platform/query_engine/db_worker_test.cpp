// The engine's transactions that span requests, on SQLite and the test MariaDB: what a commit keeps,
// what a rollback, a failed step and a transaction left open too long leave (nothing), and the
// requests outside it that wait for it.
#include "platform/query_engine/db_worker.h"

#include "tests/platform/query_engine/engine_fixture.h"

#include <gtest/gtest.h>

namespace molv::query_engine {
namespace {

using test::json;

// Runs each test once per provider on a new engine with an empty User table. Steps inside a
// transaction carry its id to the worker, while names() reads without one and so sees only what
// was committed.
class DbWorkerTransaction : public testing::TestWithParam<Provider> {
protected:
    void SetUp() override {
        if (GetParam() == Provider::Mysql) {
            if (!mysql_.available()) GTEST_SKIP() << "no test MariaDB";
            engine_ = std::make_unique<test::TestEngine>(Provider::Mysql, mysql_.url());
        } else {
            engine_ = test::TestEngine::sqlite();
        }
        ASSERT_EQ(test::errorCode(engine_->raw(test::createTable(GetParam()))), "");
    }

    std::string begin(int timeoutMs = 10000) {
        const json reply = engine_->worker().begin(timeoutMs);
        EXPECT_EQ(test::errorCode(reply), "") << reply.dump();
        // A reply without data gives an empty id, so a failed begin is reported by the check above
        // instead of by a JSON exception.
        return reply.contains("data") ? reply["data"]["id"].get<std::string>() : std::string();
    }
    json inTransaction(const std::string& id, const std::string& query) {
        return engine_->worker().run(parseDocument(query), id);
    }
    json create(const std::string& id, const std::string& name) {
        return inTransaction(id, "mutation {createOneUser(data: {userName: \"" + name + "\"}) {id, userName}}");
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        const json reply = engine_->run("query {findManyUser {userName}}");
        for (const json& row : reply["data"]["findManyUser"]) out.push_back(row["userName"].get<std::string>());
        return out;
    }

    // Declared before engine_ so that it is destroyed after it: the engine's worker is gone by the
    // time the scratch database is dropped.
    test::MysqlScratch mysql_;
    std::unique_ptr<test::TestEngine> engine_;
};

TEST_P(DbWorkerTransaction, ACommitKeepsItsStepsAndARollbackOrAFailedStepLeavesNone) {
    const std::string kept = begin();
    ASSERT_EQ(test::errorCode(create(kept, "ann")), "");
    ASSERT_EQ(test::errorCode(inTransaction(
                  kept, "mutation {updateOneUser(data: {version: {set: 3}}, where: {userName: \"ann\"}) {version}}")),
              "")
        << "an update is a step of the transaction, not one of its own";
    EXPECT_EQ(test::errorCode(engine_->worker().end(kept, true)), "");
    EXPECT_EQ(names(), std::vector<std::string>{"ann"});
    // The commit used up the id, so a second end finds no transaction and gets P2028.
    EXPECT_EQ(test::errorCode(engine_->worker().end(kept, true)), "P2028") << "a transaction ends once";

    const std::string dropped = begin();
    ASSERT_EQ(test::errorCode(create(dropped, "bob")), "");
    // Passing false rolls back. That bob is gone shows only in the last names() check, which still
    // expects ann alone.
    EXPECT_EQ(test::errorCode(engine_->worker().end(dropped, false)), "");

    const std::string failed = begin();
    ASSERT_EQ(test::errorCode(create(failed, "cid")), "");
    // No user is called zed, so the update fails with P2025 and takes the earlier insert of cid
    // with it. From then on the id is dead: the next create and even the commit answer P2028.
    EXPECT_EQ(test::errorCode(inTransaction(
                  failed, "mutation {updateOneUser(data: {version: {set: 4}}, where: {userName: \"zed\"}) {version}}")),
              "P2025");
    EXPECT_EQ(test::errorCode(create(failed, "dan")), "P2028") << "a failed step ended the transaction";
    EXPECT_EQ(test::errorCode(engine_->worker().end(failed, true)), "P2028");
    EXPECT_EQ(names(), std::vector<std::string>{"ann"});
    // An id that begin() never gave out is refused the same way as a finished one.
    EXPECT_EQ(test::errorCode(create("nobody", "eve")), "P2028");
}

TEST_P(DbWorkerTransaction, ATransactionLeftOpenIsRolledBackAndRequestsOutsideItWaitForIt) {
    // 300 ms is short enough for the transaction to expire during the test; the other ones get ten
    // seconds.
    const std::string id = begin(300);
    // On a slow machine the time may have run out already: the step is then refused.
    const std::string step = test::errorCode(create(id, "ann"));
    EXPECT_TRUE(step.empty() || step == "P2028") << step;
    // Waits for the connection until the transaction's time has run out.
    EXPECT_EQ(names(), std::vector<std::string>{});
    // By now the time is up, so neither a further step nor a commit can revive the transaction.
    EXPECT_EQ(test::errorCode(create(id, "bob")), "P2028");
    EXPECT_EQ(test::errorCode(engine_->worker().end(id, true)), "P2028");
    // A new transaction must work right after the expired one, which shows that the expiry left
    // the connection usable. Only cid remains, so nothing of ann or bob slipped into this commit.
    const std::string next = begin();
    ASSERT_EQ(test::errorCode(create(next, "cid")), "");
    EXPECT_EQ(test::errorCode(engine_->worker().end(next, true)), "");
    EXPECT_EQ(names(), std::vector<std::string>{"cid"});
}

INSTANTIATE_TEST_SUITE_P(Store, DbWorkerTransaction, testing::Values(Provider::Sqlite, Provider::Mysql),
                         [](const testing::TestParamInfo<Provider>& info) {
                             // Test names may hold only letters, digits and underscores, hence the
                             // plain words.
                             return std::string(info.param == Provider::Mysql ? "MariaDb" : "Sqlite");
                         });

} // namespace
} // namespace molv::query_engine
