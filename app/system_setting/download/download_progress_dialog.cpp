#include "app/system_setting/download/download_progress_dialog.h"

#include "app/system_setting/download/download_progress_run.h"
#include "app/widgets/constant.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/ins_progress.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "app/widgets/report/report_binder.h"
#include "platform/ui/navigator.h"

#include <QVBoxLayout>

namespace molv {

QPointer<WidgetDialog> showDownloadProgressDialog(DownloadProgressRun* run, QWidget* context) {
    if (!run) return nullptr;
    // The run's notices are shown for as long as the run lives, also after its dialog went and
    // where no window shows the dialog: the run belongs to the application.
    bindReports(run->reports(), run);
    // The failures, grouped by printer, when the run ends: over the page that started it while it
    // lives, over the application's window after.
    const QPointer<QWidget> where(context);
    QObject::connect(run, &DownloadProgressRun::failuresReported, run,
                     [where](const QList<InfoGroupItem>& groups) { showCustomDialog(where, new InfoGroup(groups)); });
    QPointer<Navigator> nav = context ? Navigator::of(context) : nullptr;
    if (!nav) nav = Constant::globalNavKey().currentState();
    if (!nav) return nullptr;
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("downloadProgressRows"));
    auto* layout = new QVBoxLayout(column);
    QList<QPointer<InsProgress>> rows;
    for (const ProgressFile& file : run->rows()) {
        auto* row = new InsProgress(file.name, file.progressValue, column);
        row->update(file);
        layout->addWidget(row);
        rows << row;
    }
    const QPointer<DownloadProgressRun> owner(run);
    WidgetDialogOptions options;
    options.child = column;
    options.width = 0.5;
    // Escape presses the close control: the run decides, so Escape closes exactly when the control
    // would (the rows have ended, as the caller's rule asks) and then does all that it does.
    options.closeOnEscape = true;
    options.onBack = [owner] {
        if (owner) owner->requestClose();
    };
    QPointer<WidgetDialog> dialog = new WidgetDialog(std::move(options));
    dialog->setObjectName(QStringLiteral("downloadProgressDialog"));
    QObject::connect(run, &DownloadProgressRun::rowChanged, dialog, [owner, rows](int i) {
        if (owner && rows.value(i)) rows.value(i)->update(owner->rows().value(i));
    });
    QObject::connect(run, &DownloadProgressRun::closeDialog, dialog, [nav, dialog] {
        if (nav && dialog) nav->closeDialog(dialog);
    });
    QObject::connect(dialog, &QObject::destroyed, run, [owner] {
        if (owner) owner->dialogGone();
    });
    nav->showDialog(dialog, false);
    run->dialogShown();
    return dialog;
}

} // namespace molv
