/*
 * Lays out the certificate panel once, in the constructor, and afterwards only changes values and
 * visibility. Typed text and button presses go to the state, which does the checks and the work;
 * its changed signal comes back to redraw, which copies the texts into the inputs and shows or
 * hides the panel. Notices travel through the bound reports, while write failures arrive as groups
 * per printer and open a dialog. The state is not owned here, so the callbacks hold it through a
 * QPointer.
 */
#include "app/system_setting/port_set/certificate_download.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/dialog/dialog_support.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace molv {
namespace {

using Text = CertificateDownloadState::Text;

// The key serves as both caption and object name. "..." is used for four buttons and "write" for
// two, so the accessors, not the name, tell those apart.
InsButton* panelButton(const QString& key, std::function<void()> onPressed) {
    InsButtonOptions o;
    o.label = key;
    o.translate = true;
    o.fontSize = ssp(22);
    o.minWidth = sw(120);
    o.height = sh(45);
    o.onPressed = std::move(onPressed);
    auto* button = new InsButton(o);
    button->setObjectName(key);
    return button;
}

QHBoxLayout* centred(QWidget* widget) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(widget);
    row->addStretch(1);
    return row;
}

} // namespace

CertificateDownload::CertificateDownload(CertificateDownloadState* state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("certificateDownload"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<CertificateDownloadState> s(state_);

    // The helper captures by reference and runs only inside this constructor. The onChanged
    // callback outlives it and therefore holds its own copies of the pointer and the Text value.
    auto addInput = [&](Text which, const QString& label, bool obscure) {
        InputWidgetOptions o;
        o.label = label;
        o.width = sw(560);
        o.minWidth = sw(280);
        o.height = sh(45);
        o.value = state_->text(which);
        o.obscure = obscure;
        o.onChanged = [s, which](const QString& text) {
            if (s) s->setText(which, text);
        };
        inputs_[which] = new InputWidget(o);
        inputs_[which]->setObjectName(QStringLiteral("certificateInput%1").arg(int(which)));
        return inputs_[which];
    };
    auto addRow = [&](Text which, const QString& label, bool obscure, InsButton* button) {
        auto* row = new QHBoxLayout;
        row->addWidget(addInput(which, label, obscure));
        row->addWidget(button);
        row->addStretch(1);
        column->addLayout(row);
    };

    // A press while another action is running has no effect, because the state checks isBusy
    // before it opens the dialog.
    choose_[Text::archivePath] = panelButton(QStringLiteral("..."), [s] {
        if (s) detach(s->chooseArchive());
    });
    addRow(Text::archivePath, molv::tr(QStringLiteral("certificate")), false, choose_[Text::archivePath]);
    uncompress_ = panelButton(QStringLiteral("uncompress"), [s] {
        if (s) detach(s->uncompress());
    });
    addRow(Text::archivePassword, molv::tr(QStringLiteral("certificatePassword")), true, uncompress_);
    const std::pair<Text, const char*> pemRows[] = {
        {Text::clientKeyPath, "clientKey"}, {Text::clientCertPath, "clientCert"}, {Text::rootCAPath, "rootCA"}};
    for (const auto& [which, label] : pemRows) {
        // A structured binding cannot be captured by a lambda before C++20, and the press needs
        // the row's value long after the loop, so it is copied.
        const Text row = which;
        choose_[row] = panelButton(QStringLiteral("..."), [s, row] {
            if (s) detach(s->choosePem(row));
        });
        addRow(row, QLatin1String(label), false, choose_[row]);
    }
    writeCertificate_ = panelButton(QStringLiteral("write"), [s] {
        if (s) detach(s->writeCertificate());
    });
    column->addLayout(centred(writeCertificate_));

    auto* heading = new QLabel(molv::tr(QStringLiteral("serverSetup")));
    heading->setFont(app_style::font(AppTextStyle::setColorStyle()));
    app_style::setTextColor(heading, app_style::titleBlue());
    heading->setContentsMargins(0, int(sh(20)), 0, 0);
    column->addWidget(heading);
    column->addWidget(addInput(Text::userName, molv::tr(QStringLiteral("username")), false));
    column->addWidget(addInput(Text::password, molv::tr(QStringLiteral("pwd")), true));
    column->addWidget(addInput(Text::domain, molv::tr(QStringLiteral("domain")), false));
    writeServerSetup_ = panelButton(QStringLiteral("write"), [s] {
        if (s) detach(s->writeServerSetup());
    });
    column->addLayout(centred(writeServerSetup_));

    // One label column, as wide as its longest label in the current language.
    QList<QLabel*> labels;
    // Every Text must have its input by now: this loop and redraw dereference each slot of
    // inputs_, so a new Text value also needs an addInput call above.
    for (InputWidget* input : inputs_) labels << input->labelBox();
    dialog_support::shareLabelWidth(labels);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Panel(molv::tr(QStringLiteral("certificateDownload")), body));
    bindReports(state_->reports(), this);
    // The state emits this only when at least one printer failed, and the groups hold just the
    // failed printers; a full success comes as a notice instead.
    connect(state_, &CertificateDownloadState::failuresReported, this,
            [this](const QList<InfoGroupItem>& groups) { showCustomDialog(this, new InfoGroup(groups)); });
    // Values and visibility change in place: the panel's rows are the same for every state.
    connect(state_, &CertificateDownloadState::changed, this, &CertificateDownload::redraw);
    // Sets the first visibility: with the type "EAP-TLS" already chosen the panel shows at once,
    // with an empty type it starts hidden.
    redraw();
}

// Null for a Text without a file dialog, such as userName or archivePassword.
InsButton* CertificateDownload::chooseButton(CertificateDownloadState::Text which) const {
    return choose_[which];
}

void CertificateDownload::redraw() {
    setVisible(state_->isShown());
    // The slot number is the Text value. When the type changes to one that hides the panel, the
    // state clears its texts before it signals, so this loop empties the inputs as well.
    for (int i = 0; i < CertificateDownloadState::textCount; ++i)
        inputs_[i]->setValue(state_->text(static_cast<Text>(i)));
}

} // namespace molv
