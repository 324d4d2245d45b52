/*
 * Gives the dialogs their shared parts: translated buttons, the store's group rows, failure texts,
 * and the steps that show, close and frame a dialog. Group reads go from storeClient through
 * groupRows to groupRowsOrNothing, which turns a standard exception into a log line. Showing and
 * closing go through a Navigator; without one, show gives up and close merely hides the widget.
 */
#include "app/widgets/dialog/dialog_support.h"

#include "app/orm/creat_prisma.h"
#include "app/orm/prisma_error.h"
#include "app/src/generated/prisma/app_prisma_client.h"
#include "app/tool/console.h"
#include "app/tool/log.h"
#include "app/widgets/constant.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "platform/ui/navigator.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

namespace molv::dialog_support {

InsButton* dialogButton(const QString& key, std::function<void()> onPressed) {
    InsButtonOptions o;
    o.label = key;
    o.translate = true;
    o.onPressed = std::move(onPressed);
    return new InsButton(o);
}

std::shared_ptr<AppPrismaClient> storeClient() {
    std::shared_ptr<AppPrismaClient> client = DataBaseInfo::prisma();
    if (!client) throw std::runtime_error("no store client");
    return client;
}

QCoro::Task<std::vector<TbGroup>> groupRows() {
    // The coroutine keeps its own shared pointer, so the client stays alive while the query is
    // awaited.
    const std::shared_ptr<AppPrismaClient> client = storeClient();
    const TbGroupHandle groups = client->tbGroup();
    co_return co_await groups.findMany();
}

// No value means the read failed, an empty vector that there are no groups. who is taken by value,
// because it is still needed after the coroutine has been suspended.
QCoro::Task<std::optional<std::vector<TbGroup>>> groupRowsOrNothing(QString who) {
    std::optional<std::vector<TbGroup>> rows;
    try {
        rows = co_await groupRows();
    } catch (const std::exception& e) {
        log::debugLog(storeFailure(who + QStringLiteral(": the groups could not be read"), e));
    }
    co_return rows;
}

QString storeFailure(const QString& what, const std::exception& error) {
    // For a PrismaError only the code is written and its what() text is left out: "save" with an
    // empty code gives "save (code unknown)".
    const auto* prisma = dynamic_cast<const PrismaError*>(&error);
    if (!prisma) return what + QStringLiteral(": ") + QString::fromUtf8(error.what());
    const QString code = prisma->code().isEmpty() ? QStringLiteral("unknown") : prisma->code();
    return what + QStringLiteral(" (code ") + code + u')';
}

// Takes over the dialog even on failure: after false it is deleted, and the caller must drop its
// pointer.
bool show(QWidget* context, QWidget* dialog, bool closeOnOutsideTap) {
    Navigator* nav = context ? Navigator::of(context) : nullptr;
    if (!nav) nav = Constant::globalNavKey().currentState();
    if (!nav) {
        console::print(QStringLiteral("no navigator to show the dialog on"));
        delete dialog;
        return false;
    }
    nav->showDialog(dialog, closeOnOutsideTap);
    return true;
}

void close(QWidget* dialog) {
    if (Navigator* nav = Navigator::of(dialog))
        nav->popFrom(dialog);
    else
        dialog->hide();
}

void setFrame(QWidget* dialog, WidgetDialog*& frame, WidgetDialog* fresh) {
    if (frame) {
        frame->hide();
        // Deleted later, not at once, because the call may come from a handler of a widget inside
        // the old frame; hiding it keeps the two frames from showing together.
        frame->deleteLater();
    }
    frame = fresh;
    auto* column = qobject_cast<QVBoxLayout*>(dialog->layout());
    if (!column) {
        column = new QVBoxLayout(dialog);
        column->setContentsMargins(0, 0, 0, 0);
    }
    column->addWidget(fresh);
    // Qt keeps a child added to a visible parent hidden until it is shown; before the first show,
    // the dialog's own show covers it.
    if (dialog->isVisible()) fresh->show();
}

namespace {
constexpr int kLabelGap = 10;
} // namespace

int shareLabelWidth(const QList<QLabel*>& labels) {
    int width = 0;
    for (QLabel* label : labels) {
        if (!label) continue;
        // The style's font has to be applied first, or the size hint could be measured with
        // another one.
        label->ensurePolished();
        // Hints of 60 and 85 without larger minimums give both labels 95. setFixedWidth also sets
        // the minimum, so a later call on the same labels can widen them but not narrow them.
        width = std::max({width, label->minimumWidth(), label->sizeHint().width() + kLabelGap});
    }
    for (QLabel* label : labels)
        if (label) label->setFixedWidth(width);
    return width;
}

} // namespace molv::dialog_support
