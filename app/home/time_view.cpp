/*
 * Shows the ticker's time as centred text, formatted once per state change and kept in text_, so
 * painting only draws the stored string.
 */
#include "app/home/time_view.h"

#include "app/home/home_ticker_bloc.h"
#include "app/widgets/controls/tap_area.h"

#include <QPainter>

namespace molv {

QString clockText(const QDateTime& time) {
    const QTime t = time.time();
    return QString::asprintf("%02d:%02d", t.hour(), t.minute());
}

TimeView::TimeView(HomeTickerBloc* ticker, QWidget* parent) : QWidget(parent), text_(clockText(ticker->state().time)) {
    // Passing this as context ends the connection when the view is destroyed.
    connect(ticker, &BlocBase::stateChanged, this, [this, ticker] {
        text_ = clockText(ticker->state().time);
        update();
    });
}

void TimeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCentredText(p, rect(), Qt::black, text_, 18, Qt::white);
}

} // namespace molv
