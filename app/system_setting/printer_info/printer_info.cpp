/*
 * Shows a read-only form of printer information and an editable status box, each only where the
 * state's configuration asks for it. The state's changed signal leads to showState, which makes
 * the page again if the configuration differs from drawnConfig_ and otherwise refreshes the
 * widgets in place. A change of language or scale goes straight to rebuild. Status text runs both
 * ways between the box and the state, while button presses are handed to the state.
 */
#include "app/system_setting/printer_info/printer_info.h"

#include "app/system_setting/page_button.h"
#include "app/system_setting/printer_info/printer_info_state.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_button_group.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace molv {

PrinterInfo::PrinterInfo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("page_printerInfo"));
    state_ = new PrinterInfoState(this);
    scroll_ = pageScrollArea(this);
    bindReports(state_->reports(), this);
    connect(state_, &PrinterInfoState::changed, this, &PrinterInfo::showState);
    connect(state_, &PrinterInfoState::statusChanged, this, &PrinterInfo::showStatus);
    connect(&Translator::instance(), &Translator::localeChanged, this, &PrinterInfo::rebuild);
    operator_place::redrawOnRescale(this, [this] { rebuild(); });
    rebuild();
}

PrinterInfo::~PrinterInfo() {
    // The form's editors call into the state: they go first.
    delete scroll_;
}

// Another model may be selected now: the page is built again only where its configuration differs.
void PrinterInfo::showState() {
    // The state has to take its configuration again before the comparison, or the test below would
    // still see the one already drawn.
    state_->build();
    if (state_->config() != drawnConfig_) {
        rebuild();
        return;
    }
    if (form_) {
        state_->getDynamicForm();
        form_->refresh();
    }
    showStatus();
}

void PrinterInfo::showStatus() {
    // Text that is already in the box is not set again: setPlainText moves the cursor to the
    // start, clears the undo history and emits textChanged, which would write back to the state.
    if (statusBox_ && statusBox_->toPlainText() != state_->statusText()) statusBox_->setPlainText(state_->statusText());
}

// Labels and scaled sizes are fixed when the widgets are made, so a new language or scale needs
// new widgets even with the same configuration. drawnConfig_ is recorded so that the next
// showState compares with what is on screen.
void PrinterInfo::rebuild() {
    state_->build();
    drawnConfig_ = state_->config();
    QVBoxLayout* column = freshPageColumn(scroll_);
    if (state_->showsInfo()) column->addWidget(buildPrinterInfo());
    if (state_->showsStatus()) column->addWidget(buildPrinterStatus());
    column->addStretch();
    scroll_->setWidget(column->parentWidget());
}

QWidget* PrinterInfo::buildPrinterInfo() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    DynamicFormScreenOptions options;
    options.state = state_->getDynamicForm();
    options.allReadOnly = true;
    options.perItemButtons = false;
    form_ = new DynamicFormScreen(options);
    column->addWidget(form_);
    PrinterInfoState* state = state_;
    readInfo_ = pageButton(QStringLiteral("readInfo"), [state] { detach(state->readInfo()); });
    column->addWidget(new InsButtonGroup({{QStringLiteral("top"), sh(20)}}, {readInfo_.data()}, Qt::AlignHCenter));
    return new Panel(molv::tr(QStringLiteral("printerInfo")), body, false);
}

QWidget* PrinterInfo::buildPrinterStatus() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    statusBox_ = new QPlainTextEdit;
    statusBox_->setObjectName(QStringLiteral("statusBox"));
    statusBox_->setFont(app_style::font(16));
    statusBox_->setPlainText(state_->statusText());
    statusBox_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 4px; }")
                                  .arg(app_style::css(app_style::inputBorder())));
    const QFontMetrics metrics(statusBox_->font());
    // Room for four text lines plus 16 pixels: a line spacing of 20 gives a height of 96. The
    // metrics come from the box's font, so the font must be set first.
    statusBox_->setFixedHeight(metrics.lineSpacing() * 4 + 16);
    PrinterInfoState* state = state_;
    QPlainTextEdit* box = statusBox_;
    // Connected after the box got its first text, so that filling it does not write to the state.
    // A plain pointer to the box is enough here because the box itself sends the signal.
    connect(statusBox_, &QPlainTextEdit::textChanged, this, [state, box] { state->setStatusText(box->toPlainText()); });
    column->addWidget(statusBox_);
    readStatus_ = pageButton(QStringLiteral("readStatus"), [state] { state->pressReadStatus(); });
    column->addWidget(new InsButtonGroup({{QStringLiteral("top"), sh(20)}}, {readStatus_.data()}, Qt::AlignRight));
    return new Panel(molv::tr(QStringLiteral("readStatus")), body, false);
}

} // namespace molv
