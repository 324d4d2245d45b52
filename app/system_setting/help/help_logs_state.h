// The help page's state: the application's version, the language switch, the application update
// check and the download, check and start of a newer installer, and the configuration comparison.
// No widgets: the page draws it on `changed`.
#pragma once
#include "app/models/sel_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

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
    static constexpr const char* kAppDownloadPath = "/api/upgrade.download/appDownload";
    static constexpr const char* kInstallerName = "QLV_install.exe";
    // The text the operation log gets before an installer starts.
    static const QString kUpdateLogText;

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
    double progress() const { return progress_; }
    const QStringList& describeLines() const { return describeLines_; }
    const QString& fileUrl() const { return fileUrl_; }
    const QString& comparison() const { return comparison_; }
    bool downloading() const { return downloading_; }

    // The language := the application's current locale.
    void getLanguage();
    // The version := what the application reports.
    void getAbout();
    // The application update check. Without an update service address it only notes that. Throws
    // when the request fails or the reply lacks data, its version or its installer address; the
    // state then stays as it was.
    QCoro::Task<void> getPackageInfo();
    // The press of "setting": the locale switch, its operation log entry and a new check.
    QCoro::Task<void> setLanguage();
    // The press of "update": downloads the installer into the downloads folder and, when it came
    // whole, has it checked and started. A press during a download is ignored.
    QCoro::Task<void> updateVersion();
    // Checks the saved installer's signature and publisher, writes the operation log entry and
    // starts it; the application then quits once. True when it started.
    QCoro::Task<bool> installUpdate(QString path);
    // The press of "configUpdate".
    QCoro::Task<void> configUpdate(QWidget* context);

    // Where installers are saved; empty when the system knows no downloads folder (tests set it).
    void setDownloadsFolder(std::function<QString()> folder) { downloadsFolder_ = std::move(folder); }
    // Whether the quit after an installer start was scheduled in this process (tests).
    static bool quitScheduled();
    static void resetQuitForTests();

signals:
    void changed();

private:
    QCoro::Task<void> compare();
    // Streams the reply into the saved file; true when the whole announced size was committed.
    QCoro::Task<bool> download(QUrl url, QString target);

    QString language_;
    QString appVersion_;
    QString latestVersion_;
    bool updateAvailable_ = false;
    bool noUpdateAddress_ = false;
    double progress_ = 0;
    QStringList describeLines_;
    QString fileUrl_;
    QString comparison_;
    bool downloading_ = false;
    std::function<QString()> downloadsFolder_;
};

} // namespace molv
