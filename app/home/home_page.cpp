/*
 * Lays out the till page and ties its read-outs to the page's state. The constructor makes the
 * state provider and the clock once; build() then creates the visible tree below content_ and runs
 * again when the screen scale reports a new size. Widgets look the state up from their own place
 * in the tree, so they need their parent before they ask. Readings reach the tare and weight cells
 * as state changes, while the clock view is handed the ticker directly.
 */
#include "app/home/home_page.h"

#include "app/home/flex.h"
#include "app/home/follow_state.h"
#include "app/home/home_bloc_provider.h"
#include "app/home/home_bottom_dashboard.h"
#include "app/home/home_product_list_view_bloc.h"
#include "app/home/home_right_dashboard.h"
#include "app/home/home_ticker_bloc.h"
#include "app/home/home_title_component_view.h"
#include "app/home/time_view.h"
#include "app/widgets/controls/app_colors.h"
#include "app/widgets/controls/tap_area.h"
#include "platform/ui/asset_path.h"
#include "platform/ui/navigator.h"
#include "platform/ui/provider.h"
#include "platform/ui/screen_scale.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace molv {

namespace {

// A tap pops the route that holds this button; when Navigator::of finds no navigator, the tap does
// nothing.
class ShutdownButton : public TapArea {
public:
    explicit ShutdownButton(QWidget* parent) : TapArea(parent) {
        setObjectName(QStringLiteral("homeShutdown"));
        picture_.load(assetPath(QStringLiteral("assets/images/home_shutdown.png")));
        connect(this, &TapArea::tapped, this, [this] {
            if (Navigator* navigator = Navigator::of(this)) navigator->popFrom(this);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, AppColors::homePopBtnStartColor());
        g.setColorAt(1, AppColors::homePopBtnEndColor());
        p.fillRect(rect(), g);
        if (picture_.isNull()) return;
        // The picture fits into half the button's width and height but is never enlarged: in a 100
        // by 80 button a 64 by 64 picture becomes 40 by 40, and a 20 by 20 one stays as it is.
        const QSize size =
            picture_.size().scaled(QSize(width() / 2, height() / 2), Qt::KeepAspectRatio).boundedTo(picture_.size());
        p.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), picture_);
    }

private:
    QPixmap picture_;
};

// The product area holds no products yet; it offers its component to whatever comes to live in it.
class ProductArea : public QWidget {
    Q_OBJECT
public:
    explicit ProductArea(QWidget* parent) : QWidget(parent) { provider::provide(this, this); }
    HomeProductListViewBloc* bloc() {
        // Made on the first call; the area is its parent, so it goes when build() deletes the
        // area.
        if (!bloc_) bloc_ = new HomeProductListViewBloc(this);
        return bloc_;
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppColors::productListBg()); }

private:
    HomeProductListViewBloc* bloc_ = nullptr;
};

} // namespace

HomePage::HomePage(QWidget* parent)
    : QWidget(parent), blocProvider_(new HomeBlocProvider(this)), ticker_(new HomeTickerBloc(this)) {
    setObjectName(QStringLiteral("homePage"));
    // build() adds content_ through layout(), so the page's own layout has to exist first.
    flex::line(this, QBoxLayout::TopToBottom);
    build();
    // The frame follows the window's size; the state, the keyword and the one clock carry over.
    connect(&ScreenScale::instance(), &ScreenScale::resized, this, &HomePage::build);
}

HomePage::~HomePage() {
    // Stops the timer while the page is still whole; the ticker is a child and is deleted later,
    // by the base class.
    ticker_->close();
}

HomeBloc* HomePage::bloc() const {
    return blocProvider_->bloc();
}

void HomePage::build() {
    // Takes the whole old tree with it, so widget pointers obtained from the page earlier are no
    // longer valid; the members are set again further down. On the first run content_ is null and
    // nothing is deleted.
    delete content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = flex::line(content_, QBoxLayout::TopToBottom);
    QWidget* band = buildTopBand(content_);
    band->setFixedHeight(qRound(sw(133)));
    column->addWidget(band);

    auto* below = new QWidget(content_);
    column->addWidget(below, 1);
    auto* row = flex::line(below, QBoxLayout::LeftToRight);
    auto* left = flex::add(row, new QWidget(below), 13);
    right_ = new HomeRightDashboard(below);
    flex::add(row, right_, 5);

    auto* leftColumn = flex::line(left, QBoxLayout::TopToBottom);
    flex::add(leftColumn, new ProductArea(left), 668);
    bottom_ = new HomeBottomDashboard(left);
    flex::add(leftColumn, bottom_, 286);
}

QWidget* HomePage::buildTopBand(QWidget* parent) {
    auto* band = new QWidget(parent);
    auto* row = flex::line(band, QBoxLayout::LeftToRight);
    HomeBloc* homeBloc = HomeBlocProvider::of(band);
    // The read-outs start from the current reading, so a new layout shows the present weight at
    // once and need not wait for the scale.
    const WeightInfoPtr reading = homeBloc->state().weightInfo;

    // Four cells of weight 3 and the narrow one of weight 1 share the band in 13 parts.
    auto column = [&](const QString& title) {
        auto* cell = flex::add(row, new QWidget(band), 3);
        auto* cellRow = flex::line(cell, QBoxLayout::LeftToRight);
        auto* titleCell = new HomeComponentTitle(title, cell);
        titleCell->setFixedWidth(qRound(sw(32)));
        cellRow->addWidget(titleCell);
        return std::pair{cell, cellRow};
    };
    auto readout = [&](const QString& title, double weight) {
        auto [cell, cellRow] = column(title);
        auto* view = new HomeTitleComponentView(weight, reading->unit, cell);
        cellRow->addWidget(view, 1);
        return view;
    };
    tare_ = readout(QStringLiteral("皮\n\n重"), reading->tareWeight);
    weight_ = readout(QStringLiteral("重\n\n量"), reading->netWeight);
    // The price cells hold only their title; the stretch keeps it at the left edge.
    column(QStringLiteral("单\n\n价")).second->addStretch(1);
    column(QStringLiteral("总\n\n价")).second->addStretch(1);

    // Both read-outs are redrawn for every new reading, also one with the same numbers.
    const auto newReading = [](const HomeState& a, const HomeState& b) { return a.weightInfo != b.weightInfo; };
    // The callback keeps the view it was made for, since tare_ points to another one after the
    // next build().
    followState<HomeState>(homeBloc, tare_, newReading, [view = tare_](const HomeState& s) {
        view->setReading(s.weightInfo->tareWeight, s.weightInfo->unit);
    });
    followState<HomeState>(homeBloc, weight_, newReading, [view = weight_](const HomeState& s) {
        view->setReading(s.weightInfo->netWeight, s.weightInfo->unit);
    });

    auto* narrow = flex::add(row, new QWidget(band), 1);
    auto* narrowColumn = flex::line(narrow, QBoxLayout::TopToBottom);
    time_ = new TimeView(ticker_, narrow);
    flex::add(narrowColumn, time_, 36);
    shutdown_ = new ShutdownButton(narrow);
    flex::add(narrowColumn, shutdown_, 98);
    return band;
}

void HomePage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::bgColor());
}

} // namespace molv

#include "home_page.moc"
