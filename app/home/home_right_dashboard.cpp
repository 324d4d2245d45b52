/*
 * Shows the keyword from the till state above the key grid. The display reads the keyword once
 * when it is made, then follows the state and repaints when the text differs. The panel places
 * both parts and scales its margins.
 */
#include "app/home/home_right_dashboard.h"

#include "app/home/board_grid_view.h"
#include "app/home/flex.h"
#include "app/home/follow_state.h"
#include "app/home/home_bloc_provider.h"
#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/widget_helper.h"
#include "platform/ui/screen_scale.h"

#include <QPainter>
#include <QPainterPath>

namespace molv {

KeywordDisplay::KeywordDisplay(QWidget* parent) : QWidget(parent) {
    // The look-up happens here, so the parent must already lie below the page; without a state the
    // keyword stays empty and the prompt is shown.
    if (HomeBloc* bloc = HomeBlocProvider::of(this)) {
        keyword_ = bloc->state().searchOptions->keyword;
        // The test compares the text and not the options object, so new options with the same
        // keyword, such as a change of mode, cause no repaint.
        followState<HomeState>(
            bloc, this,
            [](const HomeState& a, const HomeState& b) { return a.searchOptions->keyword != b.searchOptions->keyword; },
            [this](const HomeState& s) {
                keyword_ = s.searchOptions->keyword;
                ++rebuilds_;
                update();
            });
    }
}

QString KeywordDisplay::text() const {
    return keyword_.isEmpty() ? emptyText : keyword_;
}

void KeywordDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::productListBg());
    const double radius = sw(3);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    QFont font = p.font();
    // A pixel size must be above 0, so a very small scale still gives 1.
    font.setPixelSize(std::max(1, qRound(ssp(44))));
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignCenter, text());
}

HomeRightDashboard::HomeRightDashboard(QWidget* parent) : QWidget(parent) {
    auto* column = flex::line(this, QBoxLayout::TopToBottom);
    const int margin = qRound(sw(20));
    column->setContentsMargins(margin, margin, margin, margin);
    keyword_ = new KeywordDisplay(this);
    flex::add(column, keyword_, 116);
    column->addWidget(WidgetHelper::expendedPlaceholder(), WidgetHelper::placeholderFlex);
    grid_ = new BoardGridView(this);
    flex::add(column, grid_, 740);
}

void HomeRightDashboard::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::pluBgColor());
}

} // namespace molv
