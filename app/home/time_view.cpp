#include "app/home/time_view.h"

#include "app/home/home_ticker_bloc.h"
#include "platform/ui/screen_scale.h"

#include <QPainter>

namespace molv {

QString clockText(const QDateTime& time) {
    const QTime t = time.time();
    return QString::asprintf("%02d:%02d", t.hour(), t.minute());
}

TimeView::TimeView(HomeTickerBloc* ticker, QWidget* parent) : QWidget(parent), text_(clockText(ticker->state().time)) {
    connect(ticker, &BlocBase::stateChanged, this, [this, ticker] {
        text_ = clockText(ticker->state().time);
        update();
    });
}

void TimeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    QFont font = p.font();
    font.setPixelSize(std::max(1, qRound(ssp(18))));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text_);
}

} // namespace molv
