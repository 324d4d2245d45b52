/*
 * Shows a white page with two buttons, each opening its own dialog. The constructor makes the
 * outer layout once, and build() then replaces the single content widget inside it at the start
 * and on each rescale, so a button pointer from the accessors holds only until the next rebuild.
 */
#include "app/system_setting/auto_set/auto_set.h"

#include "app/system_setting/auto_set/broadcast_set.h"
#include "app/system_setting/auto_set/self_check_page.h"
#include "app/system_setting/page_button.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/operator_place.h"
#include "platform/ui/screen_scale.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace molv {

namespace {
constexpr double kMargin = 35;
constexpr double kGap = 10;
} // namespace

AutoSet::AutoSet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("page_AutoSet"));
    // Without this the palette's white would not be painted.
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Qt::white);
    setPalette(ground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build();
    operator_place::redrawOnRescale(this, [this] { build(); });
}

void AutoSet::build() {
    // From the constructor or a resize: nothing of the old content is inside a call.
    delete content_;
    // Deleting the old content also took it out of the outer layout, together with its buttons.
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    const int margin = int(sw(kMargin));
    column->setContentsMargins(margin, margin, margin, margin);
    auto* row = new QHBoxLayout;
    row->setSpacing(int(sw(kGap)));
    autoSetIp_ = pageButton(QStringLiteral("AutoSetIP"), [this] { BroadcastSet::open(this); });
    selfTest_ = pageButton(QStringLiteral("readSelfTestPage"), [this] { SelfCheckPage::open(this); });
    row->addWidget(autoSetIp_);
    row->addWidget(selfTest_);
    // The two stretches take up the free space and keep the buttons at the top left.
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
}

} // namespace molv
