#include "platform/ui/navigator.h"

#include "platform/engine/settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace molv {

namespace {

constexpr const char* kPressOnEscape = "pressOnEscape";
constexpr const char* kPressOnReturn = "pressOnReturn";

// The control of a dialog that a key presses, when it has one that can be pressed now.
QAbstractButton* keyControl(const QWidget* content, const char* key) {
    if (!content) return nullptr;
    for (QAbstractButton* control : content->findChildren<QAbstractButton*>())
        if (control->property(key).toBool() && control->isEnabled() && control->isVisible()) return control;
    return nullptr;
}

// Presses a control as a click would; false when there is none.
bool press(QAbstractButton* control) {
    if (!control) return false;
    control->click();
    return true;
}

// An editor of several lines, where Return starts a new line.
bool takesReturn(const QWidget* w) {
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w)) return !rich->isReadOnly();
    return false;
}

// Whether Tab may stop at a widget.
bool takesTabFocus(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy();
}

// The dimmed layer under a dialog; it catches every click that misses the dialog. Tab and Shift+Tab
// climb from the focused widget to its parents until one moves the focus, so they end here and walk
// the dialog's own widgets round, never on into the page behind it.
class Barrier : public QWidget {
public:
    explicit Barrier(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_NoSystemBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 0x8A));
    }

    bool focusNextPrevChild(bool next) override {
        QWidget* start = QApplication::focusWidget();
        if (!start || !isAncestorOf(start)) start = this;
        QWidget* w = start;
        do {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (w != this && isAncestorOf(w) && takesTabFocus(w)) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        } while (w != start);
        return true; // nothing else in the dialog takes the keyboard: it stays where it is
    }
};

// Hands the application's key events to the navigator while it has a dialog open. An object of its
// own: the navigator's filters on its barriers and dialogs must keep their place among the other
// filters of those widgets.
class KeyFilter : public QObject {
public:
    KeyFilter(QObject* parent, std::function<bool(QWidget*, const QKeyEvent*)> keep)
        : QObject(parent), keep_(std::move(keep)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
        return watched->isWidgetType() && keep_(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(QWidget*, const QKeyEvent*)> keep_;
};

QWidget* unknownRoutePage(const QString& name) {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    auto* text = new QLabel(Navigator::unknownRouteText(name), page);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return page;
}

} // namespace

Navigator::Navigator(QWidget* parent)
    : QWidget(parent),
      keyFilter_(new KeyFilter(this, [this](QWidget* target, const QKeyEvent* key) { return keepKeys(target, key); })) {
    // However the keyboard got behind an open dialog (a page that focuses a field when its work
    // ends, a focused control of the dialog hidden), it goes back into the dialog.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == window() && !holdsKeys(now)) focusInto(dialogs_.last());
    });
}

Navigator::~Navigator() {
    // onClosed callbacks must not run against a navigator that is going away.
    for (auto& d : dialogs_) d.onClosed = nullptr;
    qApp->removeEventFilter(keyFilter_);
}

void Navigator::setRouteGenerator(RouteGenerator generator) {
    generator_ = std::move(generator);
}

QString Navigator::unknownRouteText(const QString& name) {
    return QStringLiteral("No route defined for ") + name;
}

QEasingCurve Navigator::slideCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

int Navigator::slideDurationMs() {
    return Settings::instance().timeoutMs(QStringLiteral("navigatorTransition"), 500);
}

void Navigator::pushNamed(const QString& name) {
    Route route = generator_ ? generator_(name) : Route{};
    if (!route.page) route = Route{unknownRoutePage(name), false};
    push(route.page, route.slide);
}

void Navigator::push(QWidget* page, bool slide) {
    if (!page) return;
    if (animation_) finishTransition();
    QWidget* previous = topPage();
    page->setParent(this);
    page->setGeometry(rect());
    pages_.append(page);
    page->show();
    page->raise();
    for (auto& d : dialogs_)
        if (d.barrier) d.barrier->raise();
    if (!previous || !slide || slideDurationMs() <= 0 || width() <= 0) {
        if (previous) previous->hide();
        emit stackChanged();
        emit transitionFinished();
        return;
    }
    entering_ = page;
    leaving_ = previous;
    page->move(width(), 0);
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(slideDurationMs());
    animation_->setEasingCurve(slideCurve());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (entering_) entering_->move(qRound(width() * (1.0 - v.toDouble())), 0);
    });
    connect(animation_, &QVariantAnimation::finished, this, &Navigator::finishTransition);
    emit stackChanged();
    animation_->start();
}

void Navigator::finishTransition() {
    if (!animation_) return;
    auto* done = animation_;
    animation_ = nullptr;
    done->stop();
    done->deleteLater();
    if (entering_) entering_->move(0, 0);
    if (leaving_ && leaving_ != topPage()) leaving_->hide();
    entering_ = nullptr;
    leaving_ = nullptr;
    emit transitionFinished();
}

bool Navigator::isAnimating() const {
    return animation_ != nullptr;
}

bool Navigator::pop() {
    if (!dialogs_.isEmpty()) {
        removeDialogAt(dialogs_.size() - 1);
        return true;
    }
    if (pages_.size() < 2) return false;
    if (animation_) finishTransition();
    QPointer<QWidget> gone = pages_.takeLast();
    if (QWidget* below = topPage()) {
        below->setGeometry(rect());
        below->show();
    }
    if (gone) gone->deleteLater();
    emit stackChanged();
    return true;
}

bool Navigator::popFrom(QWidget* inside) {
    const int index = dialogIndexOf(inside);
    if (index >= 0) {
        removeDialogAt(index);
        return true;
    }
    return isInsidePage(inside) ? pop() : false;
}

void Navigator::replaceStack(const QStringList& names) {
    if (animation_) finishTransition();
    while (!dialogs_.isEmpty()) removeDialogAt(dialogs_.size() - 1);
    const auto old = pages_;
    pages_.clear();
    for (const auto& page : old)
        if (page) page->deleteLater();
    for (const QString& name : names) pushNamed(name);
    for (int i = 0; i + 1 < pages_.size(); ++i)
        if (pages_[i]) pages_[i]->hide();
}

QList<QWidget*> Navigator::pages() const {
    QList<QWidget*> list;
    for (const auto& p : pages_) list.append(p.data());
    return list;
}

QWidget* Navigator::topDialog() const {
    return dialogs_.isEmpty() ? nullptr : dialogs_.last().content.data();
}

void Navigator::showDialog(QWidget* content, bool closeOnOutsideTap, std::function<void()> onClosed) {
    if (!content) return;
    auto* barrier = new Barrier(this);
    barrier->setGeometry(rect());
    content->setParent(barrier);
    barrier->installEventFilter(this);
    content->installEventFilter(this);
    DialogRoute route{barrier, content, closeOnOutsideTap, std::move(onClosed), QApplication::focusWidget()};
    // Every key of the window passes here first while a dialog is open: the dialog keeps them.
    if (dialogs_.isEmpty()) qApp->installEventFilter(keyFilter_);
    dialogs_.append(route);
    layoutDialog(route);
    content->show();
    barrier->show();
    barrier->raise();
    content->setFocus();
    emit stackChanged();
}

bool Navigator::closeDialog(QWidget* content) {
    for (int i = 0; i < dialogs_.size(); ++i)
        if (dialogs_[i].content == content) {
            removeDialogAt(i);
            return true;
        }
    return false;
}

void Navigator::removeDialogAt(int index) {
    DialogRoute route = dialogs_.takeAt(index);
    if (dialogs_.isEmpty()) qApp->removeEventFilter(keyFilter_);
    // A dialog that held the keyboard hands it back before it hides: hiding would pass it on to the
    // next widget in the chain, often on the page behind another open dialog.
    if (route.barrier && (!QApplication::focusWidget() || route.barrier->isAncestorOf(QApplication::focusWidget())))
        returnFocus(route.focusBelow);
    if (route.barrier) {
        route.barrier->removeEventFilter(this);
        if (route.content) route.content->removeEventFilter(this);
        route.barrier->hide();
        route.barrier->deleteLater();
    }
    emit stackChanged();
    if (route.onClosed) route.onClosed();
}

// The keyboard goes back to where it was below the closed dialog when that still stands on top;
// else into the top dialog or, without one, the top page.
void Navigator::returnFocus(QWidget* before) {
    QWidget* top = dialogs_.isEmpty() ? topPage() : dialogs_.last().barrier.data();
    if (!top) return;
    if (before && before->isVisible() && before->isEnabled() && top->isAncestorOf(before)) {
        before->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* content = dialogs_.isEmpty() ? top : dialogs_.last().content.data();
    if (content) content->setFocus(Qt::OtherFocusReason);
}

// True when no dialog is open or the widget lies in the top one.
bool Navigator::holdsKeys(const QWidget* widget) const {
    if (dialogs_.isEmpty()) return true;
    const QWidget* top = dialogs_.last().barrier.data();
    return !top || top == widget || top->isAncestorOf(widget);
}

// The keyboard goes to the widget of the dialog that had it last, else to the dialog itself.
void Navigator::focusInto(const DialogRoute& route) {
    if (!route.content) return;
    QWidget* last = route.content->focusWidget();
    if (last && last != route.content && route.content->isAncestorOf(last) && last->isVisible() && last->isEnabled())
        last->setFocus(Qt::OtherFocusReason);
    else
        route.content->setFocus(Qt::OtherFocusReason);
}

// A key for a widget of this window outside the top dialog goes nowhere, and the keyboard goes
// back into the dialog. Inside it, wherever its focus is, Escape presses its close control and
// Return a focused button, else its confirming control (an editor of lines keeps its Return).
// Other windows (a drop-down's list, a toast) are left alone.
bool Navigator::keepKeys(QWidget* target, const QKeyEvent* key) {
    if (dialogs_.isEmpty() || target->window() != window()) return false;
    if (!holdsKeys(target)) {
        if (key->type() == QEvent::KeyPress) focusInto(dialogs_.last());
        return true;
    }
    if (key->type() != QEvent::KeyPress) return false;
    const QWidget* content = dialogs_.last().content.data();
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
        return press(keyControl(content, kPressOnEscape));
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* button = qobject_cast<QAbstractButton*>(target); button && !button->isCheckable())
            return press(button);
        if (takesReturn(target)) return false;
        return press(keyControl(content, kPressOnReturn));
    }
    return false;
}

int Navigator::dialogIndexOf(const QWidget* inside) const {
    for (const QWidget* w = inside; w; w = w->parentWidget())
        for (int i = 0; i < dialogs_.size(); ++i)
            if (dialogs_[i].barrier == w) return i;
    return -1;
}

bool Navigator::isInsidePage(const QWidget* inside) const {
    for (const QWidget* w = inside; w; w = w->parentWidget())
        for (const auto& p : pages_)
            if (p == w) return true;
    return false;
}

void Navigator::layoutDialog(const DialogRoute& route) {
    if (!route.barrier || !route.content) return;
    route.barrier->setGeometry(rect());
    QSize size = route.content->sizeHint().expandedTo(route.content->minimumSize());
    if (route.content->minimumWidth() > 0 && route.content->maximumWidth() == route.content->minimumWidth())
        size.setWidth(route.content->minimumWidth());
    if (route.content->hasHeightForWidth()) size.setHeight(route.content->heightForWidth(size.width()));
    size = size.boundedTo(rect().size());
    route.content->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void Navigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const auto& p : pages_)
        if (p && p != entering_) p->setGeometry(rect());
    if (entering_) entering_->resize(size());
    for (const auto& d : dialogs_) layoutDialog(d);
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < dialogs_.size(); ++i) {
            if (dialogs_[i].barrier != watched) continue;
            auto* press = static_cast<QMouseEvent*>(event);
            const bool outside =
                !dialogs_[i].content || !dialogs_[i].content->geometry().contains(press->position().toPoint());
            if (outside && dialogs_[i].closeOnOutsideTap) removeDialogAt(i);
            return true;
        }
    }
    if (event->type() == QEvent::LayoutRequest) {
        for (const auto& d : dialogs_)
            if (d.content == watched) layoutDialog(d);
    }
    return QWidget::eventFilter(watched, event);
}

void Navigator::pressOnEscape(QAbstractButton* control) {
    if (control) control->setProperty(kPressOnEscape, true);
}

void Navigator::pressOnReturn(QAbstractButton* control) {
    if (control) control->setProperty(kPressOnReturn, true);
}

Navigator* Navigator::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* nav = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) return nav;
    return nullptr;
}

NavigatorKey& applicationNavigatorKey() {
    static NavigatorKey key;
    return key;
}

} // namespace molv
