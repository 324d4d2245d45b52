#include "app/login/login_bloc.h"

#include "app/authentication/current_user.h"
#include "app/authentication/password_hash.h"
#include "app/login/login_store.h"
#include "app/orm/prisma_error.h"
#include "app/tool/app_preferences.h"
#include "app/tool/log.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "platform/core/translator.h"
#include "platform/engine/settings.h"

#include <QSettings>
#include <stdexcept>

namespace molv {

QString toString(UsernameValidationError) {
    return QStringLiteral("UsernameValidationError.empty");
}
QString toString(PasswordValidationError) {
    return QStringLiteral("PasswordValidationError.empty");
}
QString toString(SqliteValidationError) {
    return QStringLiteral("SqliteValidationError.empty");
}

LoginBloc::LoginBloc(QObject* parent) : Bloc<LoginState>(LoginState{}, parent) {
    on<LoginUsernameChangeEvent>([this](const LoginUsernameChangeEvent& e) {
        LoginState next = state().copyWith(Username::dirty(e.username));
        next.status = editedStatus(next);
        emitState(next);
    });
    on<LoginPasswordChangeEvent>([this](const LoginPasswordChangeEvent& e) {
        LoginState next = state().copyWith(std::nullopt, Password::dirty(e.password));
        next.status = editedStatus(next);
        emitState(next);
    });
    on<SqliteChangeEvent>([this](const SqliteChangeEvent& e) {
        const DatabaseConfig config =
            state().sqlite.value().copyWith(e.userName, e.password, e.dataBaseUrl, e.isSqlite);
        LoginState next = state().copyWith(std::nullopt, std::nullopt, Sqlite::dirty(config));
        next.status = editedStatus(next);
        emitState(next);
    });
    on<LoginObscurePasswordChangeEvent>([this](const LoginObscurePasswordChangeEvent& e) {
        emitState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, e.obscurePassword));
    });
    on<LoginRememberPasswordChangeEvent>([this](const LoginRememberPasswordChangeEvent& e) {
        emitState(
            state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, e.rememberPassword));
    });
    on<LoginSubmitEvent>([this](const LoginSubmitEvent& e) {
        // One submission at a time: the button is disabled meanwhile, and an event from elsewhere is dropped.
        if (isSubmitting()) return;
        submit(e);
    });
}

FormStatus LoginBloc::statusOf(const LoginState& s) {
    return validateForm(s.username, s.password, s.sqlite);
}

FormStatus LoginBloc::editedStatus(const LoginState& next) const {
    return isSubmitting() ? FormStatus::submissionInProgress : statusOf(next);
}

std::optional<User> LoginBloc::exactMatch(const std::vector<User>& rows, const QString& userName) {
    for (const User& row : rows)
        if (row.userName == userName) return row;
    return std::nullopt;
}

void LoginBloc::reportOutcome(bool succeeded, const LoginSubmitEvent& event) {
    reports_.notice(molv::tr(succeeded   ? QStringLiteral("loginSuccess")
                             : timedOut_ ? QStringLiteral("loginTimeout")
                                         : QStringLiteral("loginFail")),
                    succeeded ? Reports::Kind::success : Reports::Kind::failure);
    // The action runs first: on success it replaces the navigator's stack, which only schedules this
    // page's deletion, so the status below is still set on a live component.
    if (succeeded) {
        if (event.onSuccess) event.onSuccess();
    } else if (event.onFailure) {
        event.onFailure();
    }
}

void LoginBloc::finish(bool succeeded, const LoginSubmitEvent& event) {
    reportOutcome(succeeded, event);
    const FormStatus outcome = succeeded ? FormStatus::submissionSuccess : FormStatus::submissionFailure;
    // Inputs edited meanwhile decide: a form that is no longer valid must not look submittable.
    const FormStatus now = statusOf(state());
    emitState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, now == FormStatus::valid ? outcome : now));
    emit submissionFinished(succeeded);
}

QCoro::Task<std::optional<User>> LoginBloc::authenticate(QString userName, QString password) {
    const std::vector<User> rows = co_await login_store::usersNamed(userName);
    std::optional<User> row = exactMatch(rows, userName);
    // An unknown name costs the same hash work as a known one.
    const password_hash::Verdict verdict =
        co_await password_hash::verify(password, row ? row->password : password_hash::unknownUserHash());
    if (!row || !verdict.matches) co_return std::nullopt;
    if (verdict.needsRehash) {
        // The row is accepted this once; a failed re-hash leaves it for the next login to try again.
        try {
            const QString hashed = co_await password_hash::hash(password);
            co_await login_store::storePasswordHash(row->id, hashed);
            row->password = hashed;
        } catch (const std::exception& e) {
            LogUtils::d(QStringLiteral("rehash: ") + redact::errorText(QString::fromUtf8(e.what()), {password}));
        }
    }
    co_return row;
}

namespace {
// The store keeps the first error it met, so each write is checked as soon as it is made and the
// first one refused is the one named.
void checkWritten(const QString& key) {
    if (AppPreferences::prefs().status() != QSettings::NoError)
        throw std::runtime_error(("the preference \"" + key + "\" could not be written").toStdString());
}
} // namespace

void LoginBloc::rememberCredentials(const QString& userName, const QString& password, bool remember) {
    // A store opened afresh: one that failed a write in an earlier try (a full disk) would refuse
    // every later write, although the disk may have room again.
    resetPreferences();
    QSettings& prefs = AppPreferences::prefs();
    prefs.setValue(AppPreferences::kUserName, userName);
    prefs.sync();
    checkWritten(AppPreferences::kUserName);
    if (remember)
        AppPreferences::setProtectedPassword(password);
    else
        AppPreferences::removePassword();
    checkWritten(AppPreferences::kPassword);
    prefs.setValue(AppPreferences::kRememberPassword, remember);
    prefs.sync();
    checkWritten(AppPreferences::kRememberPassword);
}

namespace {

// One submission: what was typed when the button was pressed, whatever is edited meanwhile.
struct SignIn {
    QString userName;
    QString password;
    DatabaseConfig source;
};

struct SignInResult {
    std::optional<User> row; // the user, when the password matched
    QString error; // what failed, redacted; empty when the store answered
    bool timedOut = false; // the store did not answer in time
};

QString redactedError(const std::exception& e, const SignIn& in) {
    return redact::errorText(
        QString::fromUtf8(e.what()),
        {in.password, in.source.password, QString::fromLatin1(in.source.password.toUtf8().toPercentEncoding())});
}

void logFailure(const QString& text) {
    LogUtils::d(QStringLiteral("e: ") + text);
    log::debugLog(text);
}

QCoro::Task<SignInResult> signIn(SignIn in) {
    SignInResult result;
    try {
        co_await login_store::open(in.source);
        result.row = co_await LoginBloc::authenticate(in.userName, in.password);
    } catch (const std::exception& e) {
        result.timedOut = dynamic_cast<const PrismaTimeoutError*>(&e) != nullptr;
        result.error = redactedError(e, in);
    }
    co_return result;
}

} // namespace

void LoginBloc::submit(const LoginSubmitEvent& event) {
    if (!isValidated(state().status)) {
        reportOutcome(false, event);
        emitState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, FormStatus::submissionFailure));
        return;
    }
    timedOut_ = false;
    emitState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, FormStatus::submissionInProgress));
    const LoginState snapshot = state();
    SignIn in{snapshot.username.value(), snapshot.password.value(), snapshot.sqlite.value()};
    LogUtils::d(QStringLiteral("用户名:") + in.userName);
    const bool remember = snapshot.rememberPassword;
    submissions_.start(signIn(in), [this, in, remember, event](SignInResult result) {
        bool succeeded = false;
        timedOut_ = result.timedOut;
        if (!result.error.isEmpty()) {
            logFailure(result.error);
        } else if (result.row) {
            try {
                rememberCredentials(in.userName, in.password, remember);
                CurrentUser::set(*result.row);
                succeeded = true;
            } catch (const std::exception& e) {
                logFailure(redactedError(e, in));
            }
        }
        finish(succeeded, event);
    });
}

} // namespace molv
