#include "app/widgets/config_download/config_download_dialog.h"

#include "app/orm/creat_prisma.h"
#include "app/widgets/constant.h"
#include "app/widgets/controls/ins_progress.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "platform/engine/detach.h"
#include "platform/ui/navigator.h"

#include <QVBoxLayout>

namespace molv {

namespace {

QPointer<Navigator> navigatorOf(QObject* context) {
    auto* widget = qobject_cast<QWidget*>(context);
    QPointer<Navigator> nav = widget ? Navigator::of(widget) : nullptr;
    if (!nav) nav = Constant::globalNavKey().currentState();
    return nav;
}

// The dialog frame that holds the content, once it is shown in one.
WidgetDialog* dialogAround(QWidget* content) {
    for (QWidget* w = content; w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<WidgetDialog*>(w)) return dialog;
    return nullptr;
}

} // namespace

ConfigProgressDialog::ConfigProgressDialog(QPointer<InsProgress> row, QPointer<WidgetDialog> dialog,
                                           QPointer<Navigator> navigator)
    : row_(std::move(row)), dialog_(std::move(dialog)), navigator_(std::move(navigator)) {}

void ConfigProgressDialog::update(const ProgressFile& progress) {
    // The operator may have closed the dialog meanwhile.
    if (row_) row_->update(progress);
}

void ConfigProgressDialog::close() {
    if (navigator_ && dialog_) navigator_->closeDialog(dialog_);
}

void ConfigDownloadDialog::install() {
    http_getConfig::setConfigDownloadReporter(std::make_shared<ConfigDownloadDialog>());
}

std::shared_ptr<http_getConfig::ConfigProgress> ConfigDownloadDialog::showProgress(QObject* context,
                                                                                   std::function<void()> onClosed) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    QPointer<InsProgress> row = new InsProgress(QString(), 0, column);
    layout->addWidget(row);

    const QPointer<Navigator> nav = navigatorOf(context);

    WidgetDialogOptions options;
    options.child = column;
    options.width = 0.5;
    options.closeOnEscape = false; // its close may restart the program
    // The close icon is part of the dialog: the content it closes is found from there.
    options.onBack = [nav, content = QPointer<QWidget>(column), onClosed = std::move(onClosed)] {
        if (WidgetDialog* shown = content ? dialogAround(content) : nullptr; nav && shown) nav->closeDialog(shown);
        if (onClosed) onClosed();
    };
    QPointer<WidgetDialog> dialog = new WidgetDialog(std::move(options));
    if (nav)
        nav->showDialog(dialog, false);
    else
        delete dialog;
    return std::make_shared<ConfigProgressDialog>(row, dialog, nav);
}

void ConfigDownloadDialog::sessionEnded(QObject* context) {
    // The stack is replaced: no settings shell of the ended session stays alive below the login.
    if (const QPointer<Navigator> nav = navigatorOf(context)) nav->replaceStack({QStringLiteral("login")});
    detach(creat_prisma::disconnectFromDatabase());
}

} // namespace molv
