// The screens' side of the configuration download: its progress dialog (one progress row in the
// dialog frame) and the return to the login when the soft restart ends the session.
#pragma once
#include "app/request/config_download_reporter.h"

#include <QPointer>

namespace molv {

class InsProgress;
class Navigator;
class WidgetDialog;

// One progress row, and the dialog it sits in when there is one.
class ConfigProgressDialog : public http_getConfig::ConfigProgress {
public:
    explicit ConfigProgressDialog(QPointer<InsProgress> row, QPointer<WidgetDialog> dialog = {},
                                  QPointer<Navigator> navigator = {});
    void update(const ProgressFile& progress) override;
    void close() override;

private:
    QPointer<InsProgress> row_;
    QPointer<WidgetDialog> dialog_;
    QPointer<Navigator> navigator_;
};

class ConfigDownloadDialog : public http_getConfig::ConfigDownloadReporter {
public:
    // Registers a ConfigDownloadDialog as the download's reporter.
    static void install();

    std::shared_ptr<http_getConfig::ConfigProgress> showProgress(QObject* context,
                                                                 std::function<void()> onClosed) override;
    void sessionEnded(QObject* context) override;
};

} // namespace molv
