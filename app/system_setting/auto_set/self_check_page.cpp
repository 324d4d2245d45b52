/*
 * Draws the printer's self-test page in a framed dialog. The dialog widget makes the component and
 * hands it to the page, whose two buttons only add events to it; new text comes back through the
 * component's stateChanged signal into the label. The widgets keep no text of their own, so the
 * frame can be built again for a new scale and filled from the component's state.
 */
#include "app/system_setting/auto_set/self_check_page.h"

#include "app/system_setting/page_button.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/plain_text.h"
#include "app/widgets/dialog/dialog_support.h"
#include "app/widgets/dialog/widget_dialog.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/ui/screen_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace molv {

namespace {
constexpr double kPanelWidth = 974;
// Used for both sides: the width goes through sw() and the height through sh(), so the box is
// square only where the two scales agree.
constexpr double kBox = 700;
} // namespace

SelfTestPage::SelfTestPage(SelfTestPageBloc* bloc, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), bloc_(bloc), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("selfTestPage"));
    build();
    // The page's text lives in the component: a new scale draws the dialog again around it.
    operator_place::redrawOnRescale(this, [this] { build(); });
    // Connected once here, not in build(), which runs again on a rescale and would add a second
    // connection. showState() looks up text_ when called, so it writes to the label of the latest
    // build.
    connect(bloc_, &BlocBase::stateChanged, this, &SelfTestPage::showState);
    bindReports(bloc_->reports(), this);
}

void SelfTestPage::build() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(body);
    scroll_->setObjectName(QStringLiteral("selfTestScroll"));
    scroll_->setFixedSize(int(sw(kBox)), int(sh(kBox)));
    // The label follows the viewport's width, so with word wrap on long text grows downwards and
    // needs only the vertical bar.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: #ffffff; border: none; }"));
    // The printer's bytes are shown as they are, never as markup.
    text_ = plain_text::label(QString());
    text_->setObjectName(QStringLiteral("selfTestText"));
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setMargin(int(sw(10)));
    text_->setFont(app_style::font(ssp(16)));
    text_->setAutoFillBackground(true);
    QPalette white = text_->palette();
    white.setColor(QPalette::Window, Qt::white);
    text_->setPalette(white);
    scroll_->setWidget(text_);
    column->addWidget(scroll_, 0, Qt::AlignHCenter);
    column->addSpacing(int(sh(20)));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(int(sw(20)));
    buttons->addStretch();
    read_ = pageButton(QStringLiteral("read"), [this] { bloc_->add(SelfTestPageEvent::readTestPageValue()); });
    save_ = pageButton(QStringLiteral("save"), [this] { bloc_->add(SelfTestPageEvent::saveInformationToFile()); });
    buttons->addWidget(read_);
    buttons->addWidget(save_);
    buttons->addStretch();
    column->addLayout(buttons);

    WidgetDialogOptions o;
    o.child = body;
    o.width = sw(kPanelWidth);
    o.absoluteWidth = true;
    o.title = molv::tr(QStringLiteral("readSelfTestPage"));
    // Copied, not moved: the next build needs the callback again.
    o.onBack = onClose_;
    dialog_support::setFrame(this, frame_, new WidgetDialog(o, this));
    // The new label is still empty; this puts the text already read back after a rescale.
    showState();
}

void SelfTestPage::showState() {
    const QString& text = bloc_->state().readTestPageValue;
    if (text_->text() != text) text_->setText(text);
}

SelfCheckPage::SelfCheckPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("selfCheckPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The callback closes this outer dialog, not the inner page whose frame calls it.
    page_ = new SelfTestPage(
        bloc(), [this] { dialog_support::close(this); }, this);
    outer->addWidget(page_);
}

SelfTestPageBloc* SelfCheckPage::bloc() {
    // Owned by the dialog: closing it drops the component, and a read still running finds it gone.
    if (!bloc_) bloc_ = new SelfTestPageBloc(this);
    return bloc_;
}

QPointer<SelfCheckPage> SelfCheckPage::open(QWidget* context) {
    auto* dialog = new SelfCheckPage;
    // Taken before the dialog is shown, so the result turns null instead of dangling once the
    // dialog is deleted.
    QPointer<SelfCheckPage> shown(dialog);
    return dialog_support::show(context, dialog) ? shown : nullptr;
}

} // namespace molv
