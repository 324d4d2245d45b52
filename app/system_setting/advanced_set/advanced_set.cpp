/*
 * Draws the page from AdvancedSetState and hands each button press back to it as a detached
 * coroutine. A full build makes new widgets, while a newly chosen path or a change of the busy
 * state is patched into the widgets that stand. Both kinds of patch rely on what panel() leaves
 * behind: object names made from the kind's stem, and the entries of buttons_. Rebuilds after the
 * first one and changes of the button handlers are put off to the next turn.
 */
#include "app/system_setting/advanced_set/advanced_set.h"

#include "app/system_setting/advanced_set/advanced_set_state.h"
#include "app/system_setting/download/download_progress_dialog.h"
#include "app/system_setting/page_button.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/dialog/dialog_support.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace molv {

using advanced_set_rules::Kind;

AdvancedSet::AdvancedSet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("page_advancedSet"));
    state_ = new AdvancedSetState(this);
    bindReports(state_->reports(), this);
    scroll_ = pageScrollArea(this);
    connect(state_, &AdvancedSetState::pathChosen, this, &AdvancedSet::showPath);
    connect(state_, &AdvancedSetState::busyChanged, this, &AdvancedSet::showBusy);
    connect(state_, &AdvancedSetState::progressRunStarted, this,
            [this](DownloadProgressRun* run) { showDownloadProgressDialog(run, this); });
    connect(&Translator::instance(), &Translator::localeChanged, this, &AdvancedSet::scheduleBuild);
    // The build on the next turn keeps the operator's place itself.
    connect(&ScreenScale::instance(), &ScreenScale::resized, this, &AdvancedSet::scheduleBuild);
    // The first build runs at once and needs both state_ and scroll_, so it stays after their
    // creation.
    build();
}

void AdvancedSet::scheduleBuild() {
    // A press reports from inside the button's own handler: the buttons go once it has returned.
    buildTurn_.request();
}

// Finds the field by the object name panel() gave it: kind 3 has the stem "fontUpdate", so
// "fontUpdatePath" is looked up. A kind whose panel is not shown has no such field and nothing
// happens; the state still keeps the path for a later build.
void AdvancedSet::showPath(int kind) {
    const std::optional<Kind> chosen = advanced_set_rules::kindOf(kind);
    if (!chosen) return;
    auto* path = findChild<InputWidget*>(advanced_set_rules::info(*chosen).name + QStringLiteral("Path"));
    if (path) path->setValue(state_->chosenPath(*chosen));
}

void AdvancedSet::showBusy() {
    // A press reports from inside the button's own handler: its handler is replaced once it returned.
    busyTurn_.request();
}

// Asks the state when the turn runs and ignores the flag the signal carried, so several changes
// before that turn end in the latest state. The stored onPressed is what gives a button its action
// back once the state is idle.
void AdvancedSet::applyBusy() {
    const bool busy = state_->isBusy();
    for (const Button& b : buttons_)
        if (b.button) b.button->setOnPressed(busy ? std::function<void()>() : b.onPressed);
}

void AdvancedSet::build() {
    // panel() appends its buttons again, so entries of the former content must go first.
    buttons_.clear();
    // Read before the content is replaced and set again at the end, where the scroll bar bounds it
    // to its new range.
    const int scrolled = scroll_->verticalScrollBar()->value();
    QVBoxLayout* column = freshPageColumn(scroll_);
    for (QWidget* section : {printerFirmware(), wifiFirmware(), fontUpdate(), webFileDownload()})
        if (section) column->addWidget(section);
    // The sections' file rows share one label column, as wide as its label in this language.
    QList<QLabel*> labels;
    // The search starts at the new column's own widget, so fields of earlier content do not count
    // towards the shared width.
    for (InputWidget* path : column->parentWidget()->findChildren<InputWidget*>()) labels << path->labelBox();
    dialog_support::shareLabelWidth(labels);
    column->addStretch();
    // QScrollArea deletes the widget it held before, and with it the old buttons; this is why a
    // build must not run inside one of their handlers.
    scroll_->setWidget(column->parentWidget());
    scroll_->verticalScrollBar()->setValue(scrolled);
}

QWidget* AdvancedSet::printerFirmware() {
    return panel(Kind::printerFirmware);
}

QWidget* AdvancedSet::wifiFirmware() {
    return panel(Kind::wifiFirmware);
}

QWidget* AdvancedSet::fontUpdate() {
    return panel(Kind::font);
}

QWidget* AdvancedSet::webFileDownload() {
    return panel(Kind::webFile);
}

// Gives null for a kind whose section is not enabled, which build() leaves out. The object names
// set here are the link to showPath(), so a changed suffix has to change there too.
QWidget* AdvancedSet::panel(Kind kind) {
    if (!state_->panelShown(kind)) return nullptr;
    const advanced_set_rules::KindInfo& info = advanced_set_rules::info(kind);
    AdvancedSetState* s = state_;
    // The state's coroutines take the plain number, 1 to 4, and check it again through kindOf().
    const int number = static_cast<int>(kind);
    // While a choice or a run is under way the buttons are inert (an InsButton without a handler).
    const bool busy = s->isBusy();
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    // The field keeps its own 10 after it; the buttons stand 10 scaled apart.
    row->setSpacing(0);
    InputWidgetOptions field;
    field.label = molv::tr(QStringLiteral("fileName"));
    field.labelWidth = 120;
    field.width = 350;
    field.minWidth = 200;
    field.height = 35;
    // Taken from the state, so a rebuild for a new language or scale still shows the chosen file.
    field.value = s->chosenPath(kind);
    // The operator cannot type here; the path changes through the file choice alone.
    field.enabled = false;
    auto* path = new InputWidget(field, body);
    path->setObjectName(info.name + QStringLiteral("Path"));
    row->addWidget(path);
    const std::function<void()> chooseFile = [s, number] { detach(s->importFile(number)); };
    InsButton* choose = pageButton(QStringLiteral("..."), busy ? std::function<void()>() : chooseFile);
    choose->setObjectName(info.name + QStringLiteral("Choose"));
    // The real handler is stored even if the button was just made inert, otherwise applyBusy()
    // could not revive it.
    buttons_.append({choose, chooseFile});
    row->addWidget(choose);
    if (s->actionShown(kind)) {
        const std::function<void()> download = [s, number] { detach(s->download(number)); };
        InsButton* action = pageButton(info.actionKey, busy ? std::function<void()>() : download);
        action->setObjectName(info.name + QStringLiteral("Action"));
        buttons_.append({action, download});
        row->addSpacing(int(sw(10)));
        row->addWidget(action);
    }
    row->addStretch();
    auto* frame = new Panel(molv::tr(info.titleKey), body);
    frame->setObjectName(info.name + QStringLiteral("Panel"));
    return frame;
}

} // namespace molv
