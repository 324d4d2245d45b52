/*
 * Draws a toast and a loading layer as child widgets of one host window, with pointers to both
 * kept in a single process-wide state. Showing either one resolves the host, deletes a widget left
 * in a different window, then reuses or creates it; dismissing only hides it, so the next call
 * finds it again. Each overlay has a follower object that watches the host and refits the overlay
 * when the host is resized or gains a child.
 */
#include "platform/ui/overlay_host.h"

#include "platform/engine/settings.h"
#include "platform/ui/navigator.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace molv {

namespace {

// Keeps an overlay the size of its host and above its siblings.
class Follower : public QObject {
public:
    // The overlay must already have a parent, because the filter is installed on it. As a child of
    // the overlay the follower is deleted with it, and Qt then drops the filter.
    Follower(QWidget* overlay, bool fill) : QObject(overlay), overlay_(overlay), fill_(fill) {
        overlay->parentWidget()->installEventFilter(this);
        place();
    }
    void place() {
        QWidget* host = overlay_->parentWidget();
        if (fill_) {
            overlay_->setGeometry(host->rect());
        } else {
            // The label is centred across the host, with its middle at four fifths of the height:
            // in a 1000 x 500 host a 200 x 40 label lands at x 400, y 380.
            overlay_->adjustSize();
            const QSize s = overlay_->size().boundedTo(host->size());
            overlay_->setGeometry((host->width() - s.width()) / 2, host->height() * 4 / 5 - s.height() / 2, s.width(),
                                  s.height());
        }
        overlay_->raise();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // A child added later would be stacked above the overlay, so it is raised again. Returning
        // false lets the host handle the event as usual.
        if (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded) place();
        return false;
    }

private:
    QWidget* overlay_;
    bool fill_;
};

class LoadingLayer : public QWidget {
public:
    explicit LoadingLayer(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("loadingText"));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(
            QStringLiteral("color: white; background: rgba(0,0,0,160); border-radius: 8px; padding: 16px;"));
        layout->addWidget(label, 0, Qt::AlignCenter);
    }
    QLabel* label;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x40)); }
    void mousePressEvent(QMouseEvent*) override {} // the page under it takes no clicks
};

// The host window owns these widgets through Qt's parent link, so the pointers turn null when it
// is destroyed and the next show builds new ones.
struct State {
    QPointer<QWidget> host;
    QPointer<QLabel> toast;
    QPointer<QTimer> toastTimer;
    QPointer<QObject> toastFollower;
    QPointer<LoadingLayer> loading;
};

State& state() {
    static State s;
    return s;
}

} // namespace

void OverlayHost::setHost(QWidget* window) {
    state().host = window;
}

QWidget* OverlayHost::host() {
    if (state().host) return state().host;
    if (Navigator* nav = applicationNavigatorKey().currentState()) return nav->window();
    return nullptr;
}

QLabel* OverlayHost::toastLabel(QWidget* host) {
    auto& s = state();
    // The timer and the follower are children of the label and go with it, so the three are always
    // rebuilt together.
    if (s.toast && s.toast->parentWidget() != host) delete s.toast;
    if (!s.toast) {
        s.toast = new QLabel(host);
        s.toast->setObjectName(QStringLiteral("toast"));
        s.toast->setTextFormat(Qt::PlainText); // a toast may quote printer names
        s.toast->setAttribute(Qt::WA_TransparentForMouseEvents);
        s.toast->setStyleSheet(
            QStringLiteral("color: white; background: rgba(0,0,0,190); border-radius: 6px; padding: 8px 16px;"));
        s.toast->setAlignment(Qt::AlignCenter);
        s.toastFollower = new Follower(s.toast, false);
        s.toastTimer = new QTimer(s.toast);
        s.toastTimer->setSingleShot(true);
        QObject::connect(s.toastTimer, &QTimer::timeout, s.toast, [] {
            if (state().toast) state().toast->hide();
        });
    }
    return s.toast;
}

void OverlayHost::showToast(const QString& text) {
    QWidget* h = host();
    if (!h) return;
    QLabel* label = toastLabel(h);
    label->setText(text);
    // The size depends on the text, and changing the text sends the host no event that would refit
    // the label.
    static_cast<Follower*>(state().toastFollower.data())->place();
    label->show();
    // Starting a running timer restarts it, so a replacing toast gets its full time.
    state().toastTimer->start(Settings::instance().timeoutMs(QStringLiteral("toast"), 2000));
}

QString OverlayHost::toastText() {
    return isToastShown() ? state().toast->text() : QString();
}
bool OverlayHost::isToastShown() {
    // isHidden() reports the label's own hide state, so a toast still counts as shown while its
    // window is not visible.
    return state().toast && !state().toast->isHidden();
}

void OverlayHost::showLoading(const QString& text) {
    QWidget* h = host();
    if (!h) return;
    auto& s = state();
    if (s.loading && s.loading->parentWidget() != h) delete s.loading;
    if (!s.loading) {
        s.loading = new LoadingLayer(h);
        new Follower(s.loading, true);
    }
    s.loading->label->setText(text.isEmpty() ? QStringLiteral("…") : text);
    s.loading->show();
    s.loading->raise();
    // Raising the layer would otherwise leave a current toast underneath it.
    if (s.toast) s.toast->raise();
}

void OverlayHost::dismissLoading() {
    if (state().loading) state().loading->hide();
}

bool OverlayHost::isLoadingShown() {
    return state().loading && !state().loading->isHidden();
}
QString OverlayHost::loadingText() {
    return isLoadingShown() ? state().loading->label->text() : QString();
}

} // namespace molv
