#include "runner/installer_services.h"

#include "platform/engine/service_registry.h"
#include "platform/engine/settings.h"
#include "platform/os/installer_trust.h"

#include <QCoroSignal>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <chrono>

namespace molv {

QCoro::Task<SignatureCheck> OsInstallerServices::check(QString path) {
    // A new check lets go of the file of the previous one.
    auto held = std::make_shared<os::HeldInstaller>(path.toStdString());
    held_ = held;
    const int limit = Settings::instance().timeoutMs(QLatin1String(kCheckTimeout), 30000);
    const std::string caFile = Settings::instance().updateCaFile().toStdString();
    QFutureWatcher<os::SignatureVerdict> watcher;
    // The worker keeps its own reference: a check that outlives the wait still has its file.
    watcher.setFuture(QtConcurrent::run([held, caFile, limit] { return held->verify(caFile, limit); }));
    if (!watcher.isFinished()) {
        // Windows' revocation checks go to the network; the page must not wait for ever.
        const auto done =
            co_await qCoro(&watcher, &QFutureWatcherBase::finished, std::chrono::milliseconds(limit + 1000));
        if (!done.has_value()) {
            if (held_ == held) held_.reset();
            co_return SignatureCheck{
                false, {}, QStringLiteral("the signature check did not finish within %1 ms").arg(limit)};
        }
    }
    const os::SignatureVerdict verdict = watcher.result();
    if (!verdict.valid && held_ == held) held_.reset();
    co_return SignatureCheck{verdict.valid, QString::fromStdString(verdict.signer),
                             QString::fromStdString(verdict.reason)};
}

QString OsInstallerServices::launch(QString path) {
    if (!held_ || held_->path() != path.toStdString()) return QStringLiteral("the file was not checked");
    return QString::fromStdString(held_->launch());
}

void RegisterInstallerServices() {
    auto services = std::make_shared<OsInstallerServices>();
    ServiceRegistry::set<SignatureCheckService>(services);
    ServiceRegistry::set<InstallerLaunchService>(services);
}

} // namespace molv
