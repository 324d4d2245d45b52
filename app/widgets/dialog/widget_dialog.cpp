#include "app/widgets/dialog/widget_dialog.h"

#include "app/widgets/constant.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/focus_ring.h"
#include "app/widgets/controls/ins_button_group.h"
#include "app/widgets/controls/svg_icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/screen_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace molv {

namespace {

// The title bar's close icon: white on the bar, and so is its focus ring.
class DialogCloseIcon : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        QToolButton::paintEvent(event);
        if (!hasFocus()) return;
        QPainter p(this);
        focus_ring::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, Qt::white, 0);
    }
};

} // namespace

int WidgetDialog::frameWidth(double width, bool absoluteWidth, int windowWidth) {
    return qRound(absoluteWidth ? width : width * windowWidth);
}

WidgetDialog::WidgetDialog(WidgetDialogOptions options, QWidget* parent)
    : QFrame(parent), options_(std::move(options)) {
    app_style::ensureApplied();
    setObjectName(QStringLiteral("dialogFrame"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("dialogTitleBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    barRow->addSpacing(15);
    title_ = new QLabel(options_.title, bar);
    title_->setObjectName(QStringLiteral("dialogTitle"));
    title_->setFont(app_style::font(12));
    title_->setAlignment(Qt::AlignCenter);
    barRow->addWidget(title_, 1);
    close_ = new DialogCloseIcon(bar);
    close_->setObjectName(QStringLiteral("dialogClose"));
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setIcon(QIcon(svg_icon::pixmap(QStringLiteral("close.svg"), QSize(15, 15), Qt::white)));
    close_->setIconSize(QSize(15, 15));
    close_->setFixedSize(19, 19);
    connect(close_, &QToolButton::clicked, this, &WidgetDialog::back);
    if (options_.closeOnEscape) Navigator::pressOnEscape(close_);
    barRow->addWidget(close_);
    column->addWidget(bar);

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("dialogPanel"));
    panel_->setProperty("absolute", options_.absoluteWidth);
    auto* panelColumn = new QVBoxLayout(panel_);
    panelColumn->setContentsMargins(10, 10, 10, 10);
    if (options_.child) panelColumn->addWidget(options_.child);
    if (options_.hasButtons || !options_.buttons.isEmpty()) {
        const QMap<QString, double> margins{{QStringLiteral("left"), 35},
                                            {QStringLiteral("top"), 12},
                                            {QStringLiteral("right"), 0},
                                            {QStringLiteral("bottom"), 0}};
        buttonRow_ = new InsButtonGroup(margins, options_.buttons, Qt::AlignRight, 0, panel_);
        // The first button of the row confirms the dialog.
        if (!options_.buttons.isEmpty())
            Navigator::pressOnReturn(qobject_cast<QAbstractButton*>(options_.buttons.first()));
        panelColumn->addWidget(buttonRow_);
    }
    // A white panel meets the title bar and is as wide: a ring of the frame's ground around it
    // would set the bar apart from the body. The tinted panel of a fixed width keeps its ring.
    const int ring = options_.absoluteWidth ? 10 : 0;
    auto* panelHolder = new QVBoxLayout;
    panelHolder->setContentsMargins(ring, ring, ring, ring);
    panelHolder->addWidget(panel_);
    column->addLayout(panelHolder);

    applyWidth();
    if (!options_.absoluteWidth)
        connect(&ScreenScale::instance(), &ScreenScale::resized, this, &WidgetDialog::applyWidth);
}

void WidgetDialog::applyWidth() {
    // Never narrower than its rows need: a long label in a narrow window widens the frame rather
    // than being cut at its edge.
    const int content = layout() ? layout()->minimumSize().width() : 0;
    setFixedWidth(std::max(
        content, frameWidth(options_.width, options_.absoluteWidth, ScreenScale::instance().windowSize().width())));
}

void WidgetDialog::back() {
    if (options_.onBack) {
        options_.onBack();
        return;
    }
    Navigator* nav = Navigator::of(this);
    if (!nav) nav = Constant::globalNavKey().currentState();
    if (nav) nav->popFrom(this);
}

} // namespace molv
