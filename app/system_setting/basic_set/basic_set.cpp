#include "app/system_setting/basic_set/basic_set.h"

#include "app/system_setting/basic_set/basic_set_state.h"
#include "app/system_setting/page_button.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_button_group.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/ui/screen_scale.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace molv {

BasicSet::BasicSet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("page_basicSet"));
    state_ = new BasicSetState(this);
    scroll_ = pageScrollArea(this);
    bindReports(state_->reports(), this);
    connect(state_, &BasicSetState::changed, this, &BasicSet::showState);
    connect(state_, &BasicSetState::buttonsChanged, this, &BasicSet::rebuildButtons);
    connect(&Translator::instance(), &Translator::localeChanged, this, &BasicSet::build);
    // A new scale draws the same form again: what the last read set (limits, the range in place of
    // the tip) stays until the next read or language switch.
    operator_place::redrawOnRescale(this, [this] { redraw(); });
    build();
}

BasicSet::~BasicSet() {
    // The form's editors call into the state: they go first.
    delete scroll_;
}

InsButton* BasicSet::button(const QString& key) const {
    if (!buttonGroup_) return nullptr;
    for (QWidget* b : buttonGroup_->buttons())
        if (b->objectName() == key) return qobject_cast<InsButton*>(b);
    return nullptr;
}

// The fields and their row buttons may have changed, not the page around them: the form looks
// again and builds rows only where the set of rows differs.
void BasicSet::showState() {
    state_->build();
    if (form_) form_->refresh();
    rebuildButtons();
}

void BasicSet::build() {
    state_->build();
    redraw();
}

void BasicSet::redraw() {
    QVBoxLayout* column = freshPageColumn(scroll_);
    column->addWidget(buildForm());
    column->addStretch();
    scroll_->setWidget(column->parentWidget());
}

QWidget* BasicSet::buildForm() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    DynamicFormScreenOptions options;
    options.state = state_->form();
    options.allReadOnly = false;
    options.perItemButtons = true;
    form_ = new DynamicFormScreen(options);
    column->addWidget(form_);
    buttonGroup_ = new InsButtonGroup({{QStringLiteral("top"), sh(20)}}, makeButtons(), Qt::AlignHCenter);
    column->addWidget(buttonGroup_);
    return new Panel(molv::tr(QStringLiteral("basicSetting")), body, false);
}

QList<QWidget*> BasicSet::makeButtons() const {
    QList<QWidget*> buttons;
    BasicSetState* state = state_;
    for (const QString& key : state_->buttons()) buttons.append(pageButton(key, [state, key] { state->press(key); }));
    return buttons;
}

void BasicSet::rebuildButtons() {
    if (!buttonGroup_) return;
    QStringList shown;
    for (const QWidget* b : buttonGroup_->buttons()) shown << b->objectName();
    // Buttons that stay keep their place in the Tab chain and the focus.
    if (shown != state_->buttons()) buttonGroup_->setButtons(makeButtons());
}

} // namespace molv
