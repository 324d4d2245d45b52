// The weighing-till page (route "home_shop"): scale read-outs, a clock, the search keyword and
// the till's keyboards. It pops its own route when its shut-down button is tapped.
#pragma once
#include <QWidget>

namespace molv {

class HomeBloc;
class HomeBlocProvider;
class HomeTickerBloc;
class HomeTitleComponentView;
class HomeRightDashboard;
class HomeBottomDashboard;
class TimeView;

class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);
    ~HomePage() override;

    static inline const QString routeName = QStringLiteral("home_shop");

    // The page's till state component (made on first look-up).
    HomeBloc* bloc() const;
    // The page's one clock: it lives and ticks as long as the page.
    HomeTickerBloc* ticker() const { return ticker_; }

    HomeTitleComponentView* tareReadout() const { return tare_; }
    HomeTitleComponentView* weightReadout() const { return weight_; }
    TimeView* timeView() const { return time_; }
    HomeRightDashboard* rightDashboard() const { return right_; }
    HomeBottomDashboard* bottomDashboard() const { return bottom_; }
    QWidget* shutdownButton() const { return shutdown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the page out at the current screen scale; the state and the clock stay.
    void build();
    QWidget* buildTopBand(QWidget* parent);

    HomeBlocProvider* blocProvider_;
    HomeTickerBloc* ticker_;
    QWidget* content_ = nullptr;
    HomeTitleComponentView* tare_ = nullptr;
    HomeTitleComponentView* weight_ = nullptr;
    TimeView* time_ = nullptr;
    HomeRightDashboard* right_ = nullptr;
    HomeBottomDashboard* bottom_ = nullptr;
    QWidget* shutdown_ = nullptr;
};

} // namespace molv
