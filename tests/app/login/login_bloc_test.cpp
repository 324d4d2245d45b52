/*
 * Exercises LoginBloc without a page: change events go in, and the state, the callbacks and the
 * published notices are checked. The helpers return steps that take the bloc as an argument, so a
 * table can replay a sequence on a fresh bloc and other tests can call a step directly. The form
 * status depends on user name and password and, once the MySQL source is chosen, also on its user,
 * password and address. Submitting a form that is not valid fails without starting a run.
 */
#include "app/login/login_bloc.h"
#include "platform/core/translator.h"
#include "tests/support/report_log.h"

#include <gtest/gtest.h>

using namespace molv;

namespace {

using Step = std::function<void(LoginBloc&)>;

// The step captures the pointer and not the characters, so the text has to outlive the step.
// String literals do.
Step name(const char* text) {
    return [=](LoginBloc& b) { b.add(LoginUsernameChangeEvent{QString::fromUtf8(text)}); };
}
Step pass(const char* text) {
    return [=](LoginBloc& b) { b.add(LoginPasswordChangeEvent{QString::fromUtf8(text)}); };
}
// Sends the source flag alone; an empty optional tells the bloc to leave that part as it is.
Step source(bool sqlite) {
    return [=](LoginBloc& b) { b.add(SqliteChangeEvent{std::nullopt, std::nullopt, std::nullopt, sqlite}); };
}
// Leaves the source flag untouched, so it does not switch to MySQL by itself. An empty string is a
// value that overwrites the part, unlike an empty optional.
Step mysql(const char* user, const char* password, const char* address) {
    return [=](LoginBloc& b) {
        b.add(SqliteChangeEvent{QString::fromUtf8(user), QString::fromUtf8(password), QString::fromUtf8(address),
                                std::nullopt});
    };
}

struct StatusCase {
    const char* what;
    std::vector<Step> steps;
    FormStatus expected;
};

} // namespace

TEST(LoginBloc, StatusFollowsTheInputs) {
    // The status is pure just until the first event. A cleared user name or a lone source change
    // therefore ends in invalid, not in pure.
    const std::vector<StatusCase> cases = {
        {"nothing typed", {}, FormStatus::pure},
        {"a user name alone", {name("admin")}, FormStatus::invalid},
        {"user name and password on the local file", {name("admin"), pass("pw")}, FormStatus::valid},
        {"a cleared user name", {name("admin"), pass("pw"), name("")}, FormStatus::invalid},
        {"MySQL without parts", {name("admin"), pass("pw"), source(false)}, FormStatus::invalid},
        {"MySQL without an address",
         {name("admin"), pass("pw"), source(false), mysql("root", "x", "")},
         FormStatus::invalid},
        {"MySQL with all three parts",
         {name("admin"), pass("pw"), source(false), mysql("root", "x", "db:3306/molv")},
         FormStatus::valid},
        {"MySQL parts do not matter on the local file", {name("a"), pass("p"), mysql("", "", "")}, FormStatus::valid},
        {"a data-source change alone", {source(true)}, FormStatus::invalid},
    };
    for (const auto& c : cases) {
        LoginBloc bloc;
        for (const auto& step : c.steps) step(bloc);
        EXPECT_EQ(bloc.state().status, c.expected) << c.what;
    }
}

TEST(LoginBloc, SwitchingTheSourceKeepsTheTypedMysqlParts) {
    LoginBloc bloc;
    source(false)(bloc);
    mysql("root", "s3cret", "db.local:3307/fleet")(bloc);
    source(true)(bloc);
    source(false)(bloc);
    const DatabaseConfig config = bloc.state().sqlite.value();
    EXPECT_FALSE(config.isSqlite);
    // The parts typed before the switch to the local file are still there after switching back.
    EXPECT_EQ(config, (DatabaseConfig{"root", "s3cret", "db.local:3307/fleet", false}));
    // A partial change leaves the other parts as they were.
    bloc.add(SqliteChangeEvent{std::nullopt, std::nullopt, QString("other:1/x"), std::nullopt});
    EXPECT_EQ(bloc.state().sqlite.value().userName, "root");
    EXPECT_EQ(bloc.state().sqlite.value().dataBaseUrl, "other:1/x");
}

TEST(LoginBloc, FlagsChangeOnlyTheirFieldAndUnchangedStatesAreNotPublished) {
    LoginBloc bloc;
    name("admin")(bloc);
    pass("pw")(bloc);
    const LoginState before = bloc.state();
    int published = 0;
    // Connected after the two typed inputs, so the counter starts with the flag events.
    QObject::connect(&bloc, &BlocBase::stateChanged, [&] { ++published; });

    bloc.add(LoginRememberPasswordChangeEvent{true});
    bloc.add(LoginRememberPasswordChangeEvent{false});
    // Ticking and unticking publishes twice but ends in a state equal to the one at the start.
    EXPECT_EQ(bloc.state(), before);
    EXPECT_EQ(published, 2);

    bloc.add(LoginObscurePasswordChangeEvent{true}); // already hidden
    bloc.add(LoginRememberPasswordChangeEvent{false}); // already unticked
    // Both events set a flag to the value it already has, so the count stays at 2.
    EXPECT_EQ(published, 2);

    bloc.add(LoginObscurePasswordChangeEvent{false});
    EXPECT_FALSE(bloc.state().obscurePassword);
    EXPECT_EQ(bloc.state().status, FormStatus::valid);
}

TEST(LoginBloc, SubmittingAFormThatIsNotValidatedOnlyFails) {
    // Covers both ways of not being valid: an untouched form, which is pure, and one with a user
    // name but no password, which is invalid.
    for (bool typedName : {false, true}) {
        LoginBloc bloc;
        test::ReportLog log(bloc.reports());
        if (typedName) name("admin")(bloc);
        int failures = 0, successes = 0;
        bloc.add(LoginSubmitEvent{[&] { ++successes; }, [&] { ++failures; }});
        // The callback has already run when add returns, because no asynchronous work is started
        // for such a form.
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(bloc.state().status, FormStatus::submissionFailure);
        EXPECT_FALSE(bloc.isSubmitting());
        EXPECT_EQ(log.notices, QStringList{molv::tr("loginFail")});
    }
}

TEST(LoginBloc, OnlyTheExactUserNameMatches) {
    User upper;
    upper.id = 1;
    upper.userName = "ADMIN";
    User exact;
    exact.id = 2;
    exact.userName = "admin";
    // The row in capitals stands first, so taking the first row of the result would give id 1. The
    // comparison has to pass over it.
    EXPECT_EQ(LoginBloc::exactMatch({upper, exact}, "admin")->id, 2);
    EXPECT_EQ(LoginBloc::exactMatch({upper}, "admin"), std::nullopt);
    // The typed name is not trimmed, so a trailing space makes it a different name.
    EXPECT_EQ(LoginBloc::exactMatch({exact}, "admin "), std::nullopt);
    EXPECT_EQ(LoginBloc::exactMatch({}, "admin"), std::nullopt);
}

TEST(LoginInputs, ErrorTexts) {
    EXPECT_EQ(toString(UsernameValidationError::empty), "UsernameValidationError.empty");
    EXPECT_EQ(toString(PasswordValidationError::empty), "PasswordValidationError.empty");
    EXPECT_EQ(toString(SqliteValidationError::empty), "SqliteValidationError.empty");
    EXPECT_EQ(Username::dirty("").error(), UsernameValidationError::empty);
    // One character is enough; the input checks for emptiness and not for a minimum length.
    EXPECT_TRUE(Password::dirty("x").isValid());
}
