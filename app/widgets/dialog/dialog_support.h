// What the dialogs share: their buttons, the store client an operation holds, the group rows, the
// debug-log line of a store failure, and being shown and closed over the navigator.
#pragma once
#include "app/src/generated/prisma/prisma_models.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QWidget;

namespace molv {

class AppPrismaClient;
class InsButton;
class WidgetDialog;

namespace dialog_support {

// A frame button whose label is a translation key.
InsButton* dialogButton(const QString& key, std::function<void()> onPressed);
// The store client for one operation, held until the operation ends. Throws when there is none.
std::shared_ptr<AppPrismaClient> storeClient();
// Every group row, read on a client held until the read ends.
QCoro::Task<std::vector<TbGroup>> groupRows();
// The same for a read nobody awaits: nothing when the store failed, which the debug log tells,
// naming `who` read them.
QCoro::Task<std::optional<std::vector<TbGroup>>> groupRowsOrNothing(QString who);
// "<what> (code <engine code>)" for a store error: the operation and the engine's code, never the
// statement or its values, which may hold a password hash; "<what>: <message>" for a failure of our
// own (no client, a row that is gone).
QString storeFailure(const QString& what, const std::exception& error);
// Shows the dialog over the navigator of context (the application's when context has none). Without
// a navigator the dialog is deleted and false is answered.
bool show(QWidget* context, QWidget* dialog, bool closeOnOutsideTap = false);
// Gives the labels of a dialog's rows one width, so that their boxes line up: the widest label's
// text in the current language and a gap before the box, at least the widest width they already have.
int shareLabelWidth(const QList<QLabel*>& labels);
// Closes the dialog's route; a dialog shown on no navigator is hidden.
void close(QWidget* dialog);
// Puts `fresh` into the dialog as its frame, alone in a column without margins. A frame that was
// there (a new scale draws the dialog again) is hidden and goes once the handler that may be running
// in it has returned.
void setFrame(QWidget* dialog, WidgetDialog*& frame, WidgetDialog* fresh);

} // namespace dialog_support
} // namespace molv
