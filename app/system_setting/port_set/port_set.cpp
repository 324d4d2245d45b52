/*
 * Turns what PortSetState has built into widgets and sends button presses back to it. The state's
 * rebuilt signal goes to redrawIfChanged, which compares structureKey with drawnKey_ and either
 * makes the sections again or only brings their button rows up to date. The form states, the
 * button lists and the certificate state belong to PortSetState and outlive the widgets made here.
 * The maps from module key to widget are emptied and refilled together by redraw, so they describe
 * the latest drawing.
 */
#include "app/system_setting/port_set/port_set.h"

#include "app/system_setting/page_button.h"
#include "app/system_setting/port_set/certificate_download.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_button_group.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace molv {

PortSet::PortSet(QWidget* parent) : QWidget(parent), state_(new PortSetState(this)) {
    setObjectName(QStringLiteral("page_portSet"));
    layout_ = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("portSetScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    column_ = new QVBoxLayout(holder);
    column_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    layout_->addWidget(scroll);

    bindReports(state_->reports(), this);
    connect(state_, &PortSetState::rebuilt, this, &PortSet::redrawIfChanged);
    connect(state_, &PortSetState::buttonsChanged, this, &PortSet::refillRow);
    // The labels of the forms come from the configuration in the current language.
    connect(&Translator::instance(), &Translator::localeChanged, state_, &PortSetState::build);
    // Scaled sizes are worked out when a widget is made and structureKey holds no scale, so a
    // rescale calls redraw directly; redrawIfChanged would find the same key and keep the old
    // sizes.
    operator_place::redrawOnRescale(this, [this] { redraw(); });
    // The state ran its first build inside its own constructor, before rebuilt was connected, so
    // the first drawing has to be started here.
    redraw();
}

// With usb and wifi shown and the certificate panel on, the key is "usb,wifi|c|" followed by the
// locale. Whatever else comes to decide which sections are made must be added here, or a change of
// it leaves the old ones standing.
QString PortSet::structureKey() const {
    // The section titles are drawn in the state's language.
    return state_->shownModules().join(u',') + u'|' + (state_->showsCertificate() ? u'c' : u'-') + u'|' +
           state_->locale();
}

void PortSet::redrawIfChanged() {
    if (structureKey() != drawnKey_) {
        redraw();
        return;
    }
    // The same sections: the forms and the panel update themselves; only a button row may differ.
    for (const QString& key : state_->shownModules()) refillRow(key);
}

Panel* PortSet::section(const QString& key) const {
    return sections_.value(key);
}
DynamicFormScreen* PortSet::form(const QString& key) const {
    return forms_.value(key);
}
InsButtonGroup* PortSet::buttonRow(const QString& key) const {
    return rows_.value(key);
}
CertificateDownload* PortSet::certificatePanel() const {
    return certificate_;
}

QList<QWidget*> PortSet::makeButtons(const QString& key) {
    QList<QWidget*> buttons;
    // The press handler keeps a guarded pointer and its own copy of the key, so a press after the
    // state is gone does nothing.
    QPointer<PortSetState> state(state_);
    for (const QString& label : state_->module(key).buttons) {
        InsButtonOptions o;
        o.label = label;
        o.translate = true;
        o.fontSize = ssp(22);
        o.minWidth = sw(160);
        o.height = sh(50);
        const bool write = label == QLatin1String("setting");
        o.onPressed = [state, key, write] {
            if (!state) return;
            detach(write ? state->setting(key) : state->read(key));
        };
        auto* button = new InsButton(o);
        button->setObjectName(key + QLatin1Char('_') + label);
        buttons.append(button);
    }
    return buttons;
}

// Going from one selected printer to two changes the labels from "setting", "read" to "setting"
// alone, and the row gets new buttons; from two to three they stay equal and the row is left
// alone. A module without a section in the present drawing has no row and is skipped.
void PortSet::refillRow(const QString& key) {
    InsButtonGroup* row = rows_.value(key);
    if (!row) return;
    QStringList shown;
    for (QWidget* b : row->buttons())
        if (auto* button = qobject_cast<InsButton*>(b)) shown << button->options().label;
    if (shown != state_->module(key).buttons) row->setButtons(makeButtons(key));
}

void PortSet::redraw() {
    drawnKey_ = structureKey();
    // The old sections may hold the widget whose signal led here.
    if (content_) {
        // deleteLater waits for the event loop, so the old content is hidden now; otherwise it
        // would stay visible in column_ together with the new one.
        content_->hide();
        content_->deleteLater();
    }
    sections_.clear();
    forms_.clear();
    rows_.clear();
    certificate_ = nullptr;
    layout_->setContentsMargins(int(sw(30)), int(sh(30)), int(sw(30)), int(sh(30)));
    content_ = new QWidget;
    auto* sections = new QVBoxLayout(content_);
    sections->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < PortSetState::moduleCount; ++i) {
        const auto& info = PortSetState::moduleTable()[i];
        const QString key = QLatin1String(info.key);
        if (!state_->shownModules().contains(key)) continue;
        ModulesConfig& m = state_->module(key);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        DynamicFormScreenOptions options;
        options.formData = m.formData;
        options.state = m.form;
        auto* form = new DynamicFormScreen(options);
        column->addWidget(form);
        auto* row = new InsButtonGroup({{QStringLiteral("top"), sh(20)}}, makeButtons(key), Qt::AlignHCenter);
        column->addWidget(row);
        if (key == QLatin1String("wifi") && state_->showsCertificate() && state_->certificateState()) {
            certificate_ = new CertificateDownload(state_->certificateState());
            column->addWidget(certificate_);
        }
        auto* panel = new Panel(molv::tr(QLatin1String(info.title)), body);
        panel->setObjectName(QStringLiteral("portSection_") + key);
        sections->addWidget(panel);
        sections_.insert(key, panel);
        forms_.insert(key, form);
        rows_.insert(key, row);
    }
    sections->addStretch(1);
    column_->addWidget(content_);
}

} // namespace molv
