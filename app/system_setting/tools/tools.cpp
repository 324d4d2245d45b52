// The tools page's shell: the scroll area, the two sections placed in it and their rebuilds.
#include "app/system_setting/tools/tools.h"

#include "app/system_setting/download/download_progress_dialog.h"
#include "app/system_setting/page_button.h"
#include "app/system_setting/tools/tools_state.h"
#include "app/system_setting/tools/tools_view.h"
#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/plain_text.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"
#include "platform/ui/screen_scale.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace molv {

namespace tools_view {

InsButton* button(const QString& key, std::function<void()> onPressed, QWidget* parent) {
    // The scaled size is taken once, so a new scale shows only when the button is made again.
    auto* b = new InsButton(InsButtonOptions{key, Qt::white, AppColors::theme(), ssp(16), std::nullopt, std::nullopt,
                                             false, std::move(onPressed), true},
                            parent);
    // The key is also the object name: two buttons with the same key share it unless the caller
    // sets another.
    b->setObjectName(key);
    return b;
}

QLabel* label(const QString& text, QWidget* parent) {
    QLabel* l = plain_text::label(text, parent);
    return l;
}

QPlainTextEdit* textField(const QString& name, const QString& text, int lines, double width,
                          std::function<void(const QString&)> onChanged, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setPlainText(text);
    // Room for the wanted lines in the field's own font plus 12: nine lines of 16 pixels make 156.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 12);
    // A width of 0 leaves the width to the layout.
    if (width > 0) field->setFixedWidth(int(width));
    // Connected after setPlainText(), so that the initial text is not reported as an edit.
    if (onChanged)
        QObject::connect(field, &QPlainTextEdit::textChanged, field,
                         [field, onChanged = std::move(onChanged)] { onChanged(field->toPlainText()); });
    return field;
}

} // namespace tools_view

Tools::Tools(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("page_adminTools"));
    state_ = new ToolsState(this);
    // Bound before initState(), so that a report made in there already reaches the page.
    bindReports(state_->reports(), this);
    state_->initState();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(sw(20)), int(sh(20)), int(sw(20)), int(sh(20)));
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll_);
    buildContent();
    // Changes made before this point need no signal, as buildContent() has just drawn them.
    connect(state_, &ToolsState::changed, this, &Tools::scheduleBuild);
    connect(state_, &ToolsState::valuesChanged, this, &Tools::scheduleValues);
    connect(state_, &ToolsState::progressRunStarted, this,
            [this](DownloadProgressRun* run) { showDownloadProgressDialog(run, this); });
    operator_place::redrawOnRescale(this, [this, column] {
        // The column outlives the content, so its margins are scaled here and not in
        // buildContent().
        column->setContentsMargins(int(sw(20)), int(sh(20)), int(sw(20)), int(sh(20)));
        buildContent();
    });
}

void Tools::buildContent() {
    // From the constructor or a resize, never from inside a control's handler: the old content
    // and the intro test's view state it uses go together.
    delete scroll_->takeWidget();
    // Without this, build() could find the files unchanged and skip them, although their panel was
    // deleted with the old content.
    filesShown_.reset();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("toolsContent"));
    contentLayout_ = new QVBoxLayout(content);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    // The test panel has to be item 0 and the stretch the last one: build() inserts the stored
    // files at 1, between them.
    contentLayout_->addWidget(buildIntroTest());
    contentLayout_->addStretch();
    scroll_->setWidget(content);
    build();
}

// Defined here because the header only declares IntroTest and FilesShown, and a unique_ptr needs
// the complete type to delete it.
Tools::~Tools() = default;

void Tools::scheduleBuild() {
    // Controls report from inside their own handlers: they are replaced once those have returned.
    buildTurn_.request();
}

void Tools::scheduleValues() {
    // Also reported from inside a control's handler (a drop-down's choice): shown once it returned.
    valuesTurn_.request();
}

void Tools::build() {
    showIntroTest();
    FilesShown now = filesShown();
    // A null filesShown_ means that nothing was compared since buildContent(), so the files are
    // then drawn in any case.
    if (filesShown_ && *filesShown_ == now) return;
    filesShown_ = std::make_unique<FilesShown>(std::move(now));
    // fileManage_ is a QPointer: it is null when there was no panel or the panel went with the old
    // content, and it becomes null again here, so nothing is deleted twice.
    delete fileManage_;
    if (filesShown_->shown) {
        fileManage_ = buildFileManage();
        contentLayout_->insertWidget(1, fileManage_);
    }
}

} // namespace molv
