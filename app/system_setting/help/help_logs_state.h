// The help page's state: the application's version, the language switch, the application update
// check and the download, check and start of a newer installer, and the configuration comparison.
// No widgets: the page draws it on `changed`, moves its bar on `progressChanged` and shows its
// notices.
#pragma once
#include "app/models/sel_item.h"
#include "app/tool/reports.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace molv {

class HelpLogsState : public QObject {
    Q_OBJECT
public:
    // Names of the settings' time-outs.
    static constexpr const char* kDownloadStall = "help.downloadStall";
    static constexpr const char* kPackageInfoTimeout = "help.packageInfo";
    static constexpr const char* kQuitAfterStart = "help.quitAfterStart";
    // Name of the limit on the installer's size, and its production value.
    static constexpr const char* kInstallerMaxBytes = "help.installer";
    static constexpr qint64 kDefaultInstallerMaxBytes = qint64{1024} * 1024 * 1024;
    // The update check's reply: a version, an address and a description that becomes a label a word.
    static constexpr const char* kPackageInfoMaxBytes = "help.packageInfo";
    static constexpr qint64 kDefaultPackageInfoMaxBytes = qint64{16} * 1024;
    static constexpr const char* kAppDownloadPath = "/api/upgrade.download/appDownload";
    static constexpr const char* kInstallerName = "QLV_install.exe";
    // The text the operation log gets before an installer starts.
    static const QString kUpdateLogText;
    // How an installer's check and start ended.
    enum class InstallOutcome { started, refused, notSupported, notStarted };

    // Starts the opening steps: the version, the language, the update check and the comparison.
    explicit HelpLogsState(QObject* parent = nullptr);

    // The seven languages: a translation key and the locale text.
    static QList<SelItem> languages();

    const QString& language() const { return language_; }
    // The drop-down's choice: nothing else changes until "setting".
    void chooseLanguage(const QString& locale);
    const QString& appVersion() const { return appVersion_; }
    const QString& latestVersion() const { return latestVersion_; }
    bool updateAvailable() const { return updateAvailable_; }
    // The settings name no update service: the check asks nobody and the page says so.
    bool noUpdateAddress() const { return noUpdateAddress_; }
    // The last check that ended failed: the page must not say that this is the latest version.
    bool checkFailed() const { return checkFailed_; }
    double progress() const { return progress_; }
    const QStringList& describeLines() const { return describeLines_; }
    const QString& fileUrl() const { return fileUrl_; }
    const QString& comparison() const { return comparison_; }
    // True while an installer is downloaded, checked or started.
    bool downloading() const { return downloads_.isRunning(); }
    const Reports* reports() const { return &reports_; }

    // The language := the application's current locale.
    void getLanguage();
    // The version := what the application reports.
    void getAbout();
    // The application update check. Without an update service address it only notes that. When
    // the request fails or the reply lacks data, its version or its installer address, the state
    // keeps the offer of the last check that succeeded, marks the check as failed, reports it and
    // throws. Checks may overlap: each reply is applied as it comes, so the last one decides.
    QCoro::Task<void> getPackageInfo();
    // The press of "setting": the locale switch, its operation log entry and a new check.
    QCoro::Task<void> setLanguage();
    // The press of "update": downloads the installer into the downloads folder and, when it came
    // whole, has it checked and started. A press during a download is ignored.
    QCoro::Task<void> updateVersion();
    // Checks the saved installer's signature and publisher, writes the operation log entry and
    // starts it; the application then quits once.
    QCoro::Task<void> installUpdate(QString path);
    // A report of the installer's transfer: the progress follows it; one without a size is left out.
    void onDownloadProgress(qint64 received, qint64 total);

    // Where installers are saved; empty when the system knows no downloads folder (tests set it).
    void setDownloadsFolder(std::function<QString()> folder) { downloadsFolder_ = std::move(folder); }
    // Whether the quit after an installer start was scheduled in this process (tests).
    static bool quitScheduled();
    static void resetQuitForTests();

signals:
    void changed();
    // Only the progress moved: the page moves its bar.
    void progressChanged(double progress);

private:
    void compare();
    void applyInstall(InstallOutcome outcome);

    QString language_;
    QString appVersion_;
    QString latestVersion_;
    bool updateAvailable_ = false;
    bool noUpdateAddress_ = false;
    bool checkFailed_ = false;
    double progress_ = 0;
    QStringList describeLines_;
    QString fileUrl_;
    QString comparison_;
    std::function<QString()> downloadsFolder_;
    Reports reports_;
    Jobs checks_{Jobs::Policy::EveryResult};
    Jobs downloads_;
    Jobs installs_{Jobs::Policy::EveryResult};
    Jobs compares_;
};

} // namespace molv
