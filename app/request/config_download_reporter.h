// What the configuration download shows above the device link: its progress dialog, its notices, and
// the end of the session after the soft restart. The screens register the implementation at start-up; without
// one the download runs unseen and the restart stops at the device state.
#pragma once
#include "app/models/progress_file.h"

#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace molv::http_getConfig {

// One open progress dialog of a download.
class ConfigProgress {
public:
    virtual ~ConfigProgress() = default;
    // Moves the row; nothing once the operator has closed the dialog.
    virtual void update(const ProgressFile& progress) = 0;
    virtual void close() = 0;
};

class ConfigDownloadReporter {
public:
    virtual ~ConfigDownloadReporter() = default;
    // Opens the progress dialog over the navigator of `context` (a widget of the screens, or null for
    // the application's navigator). When the
    // operator closes it, the dialog goes and then `onClosed` runs.
    virtual std::shared_ptr<ConfigProgress> showProgress(QObject* context, std::function<void()> onClosed) = 0;
    // The soft restart has forgotten every printer: the session ends (the login again, and the
    // store client stopped).
    virtual void sessionEnded(QObject* context) = 0;
    // A failed write or the steps of the restart, and the end of a busy phase; by default they
    // go where every other notice of the device link goes.
    virtual void notice(const QString& text);
    virtual void idle();
};

void setConfigDownloadReporter(std::shared_ptr<ConfigDownloadReporter> reporter);
// The registered reporter, or null.
ConfigDownloadReporter* configDownloadReporter();

} // namespace molv::http_getConfig
