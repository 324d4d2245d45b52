// The till's clock read-out: the local time as 24-hour "HH:mm", renewed with every tick.
#pragma once
#include <QDateTime>
#include <QWidget>

namespace molv {

class HomeTickerBloc;

// "09:05" for five past nine in the morning, "21:05" in the evening.
QString clockText(const QDateTime& time);

class TimeView : public QWidget {
    Q_OBJECT
public:
    explicit TimeView(HomeTickerBloc* ticker, QWidget* parent = nullptr);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace molv
