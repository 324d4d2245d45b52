// The add-printer dialog (`AddPrinter`): the group, name, model and port form over AddPrinterState,
// which runs the confirm's roads; the view shows the fields the state's form asks for and the
// result dialog of a USB run with failures.
#pragma once
#include "app/widgets/add_printer/add_printer_state.h"
#include "app/widgets/dialog/dialog_shell.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <utility>

namespace molv {

class FuzzySearchWidget;
class InputWidget;
class SelectWidget;

class AddPrinter : public DialogShell {
    Q_OBJECT
public:
    using Callback = AddPrinterState::Callback;
    // Gets the form record when the dialog closes.
    using ResultHandler = std::function<void(const AddPrinterInfo&)>;

    explicit AddPrinter(Callback callback, QWidget* parent = nullptr);
    ~AddPrinter() override;

    // Shows the dialog over the navigator of context (the application's when context has none) and
    // returns at once. A press outside closes it like cancel (so not while a road runs).
    static QPointer<AddPrinter> open(QWidget* context, Callback callback, ResultHandler onResult = {});
    void setResultHandler(ResultHandler onResult) { onResult_ = std::move(onResult); }

    AddPrinterState* state() const { return state_; }
    // The confirm: the state's road, greyed buttons meanwhile. Does nothing while a road runs.
    QCoro::Task<void> submitAdd();

private:
    void closed() override;
    void showChoices();
    void showForm();
    void buildScreen();
    void showAddCustomDialog();

    AddPrinterState* state_ = nullptr;
    ResultHandler onResult_;

    SelectWidget* groupSelect_ = nullptr;
    InputWidget* nameInput_ = nullptr;
    FuzzySearchWidget* modelPicker_ = nullptr;
    SelectWidget* kindSelect_ = nullptr;
    QWidget* usbPanel_ = nullptr;
    QWidget* comPanel_ = nullptr;
    QWidget* tcpPanel_ = nullptr;
    QList<SelectWidget*> comSelects_;
    InputWidget* ipInput_ = nullptr;
    InputWidget* portInput_ = nullptr;
};

} // namespace molv
