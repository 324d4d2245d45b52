// The login form's state component: every input edit re-validates the form; a submission opens
// the store on the chosen data source, checks the user's password in the application, remembers
// the credentials and publishes the user as `currentUser`. Its outcome is reported as a notice.
#pragma once
#include "app/login/login_state.h"
#include "app/src/generated/prisma/prisma_models.h"
#include "app/tool/reports.h"
#include "platform/core/bloc.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <vector>

namespace molv {

class LoginBloc : public Bloc<LoginState> {
    Q_OBJECT
public:
    explicit LoginBloc(QObject* parent = nullptr);

    bool isSubmitting() const { return submissions_.isRunning(); }
    const Reports* reports() const { return &reports_; }
    // The last submission failed because the store did not answer in time (its notice says so:
    // trying again may help, unlike a wrong password).
    bool lastFailureTimedOut() const { return timedOut_; }

    // The row whose user name is exactly this one (the store's own comparison may ignore case).
    static std::optional<User> exactMatch(const std::vector<User>& rows, const QString& userName);
    // The status of a set of inputs while no submission runs.
    static FormStatus statusOf(const LoginState& state);
    // Looks the user up and checks the password; the row on success.
    static QCoro::Task<std::optional<User>> authenticate(QString userName, QString password);

signals:
    // A submission has ended (either way); tests and the bench wait for it.
    void submissionFinished(bool succeeded);

private:
    void submit(const LoginSubmitEvent& event);
    static void rememberCredentials(const QString& userName, const QString& password, bool remember);
    // During a submission edits are kept but the status stays "submitting".
    FormStatus editedStatus(const LoginState& next) const;
    // Reports the outcome and runs the event's action for it.
    void reportOutcome(bool succeeded, const LoginSubmitEvent& event);
    // The same, then the end status.
    void finish(bool succeeded, const LoginSubmitEvent& event);

    bool timedOut_ = false;
    Reports reports_;
    Jobs submissions_;
};

} // namespace molv
