/*
 * Draws the help page from HelpLogsState and replaces the whole content at each redraw instead of
 * editing it. Button presses go to the state or start a configuration download. The state answers
 * with changed, which requests a rebuild on a later turn, or with progressChanged, which moves the
 * existing bar. Each rebuild makes new controls and sets the page's pointers to them again, so a
 * control taken from the page must not be kept across a redraw.
 */
#include "app/system_setting/help/help_logs.h"

#include "app/request/http_get_config.h"
#include "app/system_setting/help/help_logs_state.h"
#include "app/system_setting/page_button.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/controls/plain_text.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace molv {
namespace {

// Texts from the update service and the stores are shown as they are, never as markup.
QLabel* plainLabel(const QString& text) {
    QLabel* label = plain_text::label(text);
    label->setFont(app_style::font(ssp(18)));
    label->setWordWrap(true);
    return label;
}

// The parts become children of the returned widget, which has no parent yet: the caller has to
// place it in a layout or panel.
QWidget* row(std::initializer_list<QWidget*> parts) {
    auto* body = new QWidget;
    auto* line = new QHBoxLayout(body);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(int(sw(20)));
    for (QWidget* part : parts) line->addWidget(part);
    // The room left over goes after the parts: a drop-down that may grow would take its share and
    // stand apart from the button beside it.
    line->addStretch(1);
    return body;
}

QWidget* column(QList<QWidget*> parts) {
    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(int(sh(10)));
    for (QWidget* part : parts) lines->addWidget(part);
    return body;
}

} // namespace

HelpLogs::HelpLogs(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("page_help"));
    state_ = new HelpLogsState(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll_);
    bindReports(state_->reports(), this);
    // The state reads the new locale first, then asks for the redraw.
    connect(state_, &HelpLogsState::changed, this, &HelpLogs::scheduleRebuild);
    connect(state_, &HelpLogsState::progressChanged, this, &HelpLogs::showProgress);
    // The build on the next turn keeps the operator's place itself.
    connect(&ScreenScale::instance(), &ScreenScale::resized, this, &HelpLogs::scheduleRebuild);
    // Built at once and last, as it needs both the state and the scroll area. The state already
    // emitted changed while it was being constructed, before the connection above, and this build
    // covers that.
    rebuild();
}

void HelpLogs::scheduleRebuild() {
    rebuildTurn_.request();
}

void HelpLogs::showProgress(double progress) {
    // No bar exists before the first build; a later build takes the progress from the state.
    if (!progressBar_) return;
    // The bar runs from 0 to 1000, so a progress of 0.4567 sets it to 456.
    progressBar_->setValue(int(progress * 1000));
    // Both ends count as idle: the bar goes away when the progress reaches 1.
    const bool shown = progress > 0 && progress < 1;
    if (shown != barShown_) progressBar_->setVisible(shown);
    barShown_ = shown;
}

void HelpLogs::rebuild() {
    // This build shows the current state, so a redraw still pending would only repeat it.
    rebuildTurn_.cancel();
    QVBoxLayout* content = freshPageColumn(scroll_);
    content->setSpacing(int(sh(20)));
    content->addWidget(buildAbout());
    content->addWidget(buildLanguage());
    content->addWidget(buildUpdate());
    content->addWidget(buildConfigUpdate());
    content->addStretch();
    // Set after the panels are in, as QScrollArea expects the widget's layout to exist by then.
    // The scroll area owns the widget from here on.
    scroll_->setWidget(content->parentWidget());
}

QWidget* HelpLogs::buildAbout() {
    const QString version = state_->appVersion();
    QWidget* body = column({row({plainLabel(molv::tr(QStringLiteral("version"))), plainLabel(version)}),
                            row({plainLabel(molv::tr(QStringLiteral("server"))), plainLabel(version)})});
    return new Panel(molv::tr(QStringLiteral("about")), body);
}

QWidget* HelpLogs::buildLanguage() {
    QList<SelItem> items;
    // The labels in the list are translation keys, translated anew at each build; the values are
    // the locales handed back to the state.
    for (const SelItem& item : HelpLogsState::languages()) items.append({molv::tr(item.label), item.value});
    HelpLogsState* state = state_;
    SelectWidgetOptions options;
    options.items = items;
    options.value = state_->language();
    // On the button's scale (its height and text size), so that the two stand together at every
    // window size; 210 wide in the program's 1280 wide window.
    options.width = sw(315);
    options.height = sh(46);
    options.fontSize = ssp(20);
    // Only records the choice. The program's language changes when the setting button calls
    // setLanguage.
    options.onChanged = [state](const QVariant& value) { state->chooseLanguage(value.toString()); };
    languageSelect_ = new SelectWidget(options);
    languageSelect_->setObjectName(QStringLiteral("languageSelect"));
    // The task is detached and captures the state, not the button, because a redraw may replace
    // the button while the task runs.
    settingButton_ = pageButton(QStringLiteral("setting"), [state] { detach(state->setLanguage()); });
    QWidget* body = column({plainLabel(molv::tr(QStringLiteral("language"))), row({languageSelect_, settingButton_})});
    return new Panel(molv::tr(QStringLiteral("multiLanguage")), body);
}

QWidget* HelpLogs::buildUpdate() {
    QList<QWidget*> parts;
    const bool offered = state_->updateAvailable();
    // A failed check says so; an offer that an earlier check found stays below it.
    if (state_->checkFailed()) parts << plainLabel(molv::tr(QStringLiteral("updateCheckFailed")));
    if (offered)
        parts << row({plainLabel(molv::tr(QStringLiteral("latestVersion"))), plainLabel(state_->latestVersion())});
    else if (!state_->checkFailed())
        parts << plainLabel(
            molv::tr(state_->noUpdateAddress() ? QStringLiteral("noUpdateAddress") : QStringLiteral("latest")));
    auto* lines = new QWidget;
    auto* linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    for (const QString& line : state_->describeLines()) linesColumn->addWidget(plainLabel(line));
    auto* content = new QWidget;
    auto* contentRow = new QHBoxLayout(content);
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(int(sw(20)));
    if (offered) contentRow->addWidget(plainLabel(molv::tr(QStringLiteral("updateContent"))), 0, Qt::AlignTop);
    contentRow->addWidget(lines, 0, Qt::AlignTop);
    // Cleared at each build, so that updateButton() gives null once no update is offered, even if
    // the old button still exists.
    updateButton_ = nullptr;
    if (offered) {
        HelpLogsState* state = state_;
        updateButton_ = pageButton(QStringLiteral("update"), [state] { detach(state->updateVersion()); });
        contentRow->addWidget(updateButton_, 0, Qt::AlignTop);
    }
    contentRow->addStretch();
    parts << content;
    progressBar_ = new QProgressBar;
    progressBar_->setObjectName(QStringLiteral("updateProgress"));
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(20);
    // The new bar takes over a running download: at 0.25 it starts at 250 and visible. barShown_
    // must be set to match, because showProgress changes the visibility only when that flag
    // changes.
    const double progress = state_->progress();
    progressBar_->setValue(int(progress * 1000));
    barShown_ = progress > 0 && progress < 1;
    // Hidden before it has a parent: shown, it would open as a window of its own.
    if (!barShown_) progressBar_->hide();
    parts << progressBar_;
    return new Panel(molv::tr(QStringLiteral("detectionUpdate")), column(parts));
}

QWidget* HelpLogs::buildConfigUpdate() {
    QList<QWidget*> parts;
    parts << row({pageButton(QStringLiteral("configUpdate"),
                             [this] { configDownloads_.start(http_getConfig::downLoadConfig(this)); })});
    // Empty until the comparison has ended; the changed signal that follows it brings this line
    // in.
    if (!state_->comparison().isEmpty()) parts << plainLabel(QStringLiteral("新增机型：") + state_->comparison());
    return new Panel(molv::tr(QStringLiteral("configUpdate")), column(parts));
}

QStringList HelpLogs::shownTexts() const {
    QStringList texts;
    if (!scroll_->widget()) return texts;
    for (const QLabel* label : scroll_->widget()->findChildren<QLabel*>())
        if (label->isVisibleTo(scroll_->widget()) || !label->isHidden()) texts << label->text();
    return texts;
}

} // namespace molv
