#include "app/widgets/operator_place.h"

#include "app/widgets/dynamic_form/dynamic_form_screen.h"
#include "platform/engine/next_turn.h"
#include "platform/ui/screen_scale.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <optional>

namespace molv::operator_place {
namespace {

constexpr const char* kScrollHoldName = "operatorPlaceScrollHold";

// A widget that an explicit hide took off the scope (the content a redraw replaced), or one under it.
bool goingAway(const QWidget* w, const QWidget* scope) {
    for (; w && w != scope; w = w->parentWidget())
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return true;
    return false;
}

// The scope's widgets of a class and name, in the order they were made, which a redraw repeats.
QList<QWidget*> namesakes(QWidget* scope, const QMetaObject* kind, const QString& name) {
    QList<QWidget*> found;
    for (QWidget* w : scope->findChildren<QWidget*>(name))
        if (w->metaObject() == kind && !goingAway(w, scope)) found.append(w);
    return found;
}

DynamicFormScreen* formAround(QWidget* w, const QWidget* scope) {
    for (; w && w != scope; w = w->parentWidget())
        if (auto* form = qobject_cast<DynamicFormScreen*>(w)) return form;
    return nullptr;
}

// Holds a scroll area at the same share of its content while the new content settles, through the
// layout passes of the next turns, and lets go once a turn passes without a change of its range or
// the operator scrolls.
class ScrollHold : public QObject {
public:
    ScrollHold(QScrollArea* area, double share) : QObject(area), area_(area), share_(share) {
        setObjectName(QLatin1String(kScrollHoldName));
        QScrollBar* bar = area->verticalScrollBar();
        connect(bar, &QScrollBar::rangeChanged, this, &ScrollHold::apply);
        connect(bar, &QAbstractSlider::actionTriggered, this, &QObject::deleteLater);
        apply();
    }

private:
    void apply() {
        QScrollBar* bar = area_->verticalScrollBar();
        bar->setValue(qRound(share_ * (bar->maximum() + bar->pageStep())));
        changed_ = true;
        settled_.request();
    }
    void lookAgain() {
        if (!changed_) {
            deleteLater();
            return;
        }
        changed_ = false;
        settled_.request();
    }

    QScrollArea* area_;
    double share_;
    bool changed_ = false;
    NextTurn settled_{this, [this] { lookAgain(); }};
};

struct Scrolled {
    QPointer<QScrollArea> area;
    double share = 0;
};

struct Place {
    QPointer<DynamicFormScreenState> formState;
    std::optional<DynamicFormScreen::FocusSpot> spot;
    const QMetaObject* focusedKind = nullptr;
    QString focusedName;
    int namesake = -1;
    int cursor = -1;
    QList<Scrolled> scrolled;
};

Place take(QWidget* scope) {
    Place place;
    // The window's focus widget: the one that gets the keys once the window is active again.
    QWidget* focused = scope->window()->focusWidget();
    if (focused && scope->isAncestorOf(focused)) {
        place.focusedKind = focused->metaObject();
        place.focusedName = focused->objectName();
        if (DynamicFormScreen* form = formAround(focused, scope)) {
            place.formState = form->state();
            place.spot = form->focusSpot();
        }
        place.namesake = int(namesakes(scope, place.focusedKind, place.focusedName).indexOf(focused));
        if (auto* line = qobject_cast<QLineEdit*>(focused)) place.cursor = line->cursorPosition();
        // A focused widget that the redraw hides would hand the focus on, and a scroll area around
        // it would scroll to where the focus went.
        focused->clearFocus();
    }
    for (QScrollArea* area : scope->findChildren<QScrollArea*>()) {
        if (goingAway(area, scope)) continue;
        const QScrollBar* bar = area->verticalScrollBar();
        const int whole = bar->maximum() + bar->pageStep();
        if (bar->value() > 0 && whole > 0) place.scrolled.append({area, double(bar->value()) / whole});
    }
    return place;
}

void restoreFocus(QWidget* scope, const Place& place) {
    if (place.spot && place.formState)
        for (DynamicFormScreen* form : scope->findChildren<DynamicFormScreen*>())
            if (form->state() == place.formState && !goingAway(form, scope)) {
                form->restoreFocus(*place.spot);
                return;
            }
    if (place.namesake < 0) return;
    QWidget* target = namesakes(scope, place.focusedKind, place.focusedName).value(place.namesake);
    if (!target || !target->isEnabled() || target->focusPolicy() == Qt::NoFocus) return;
    target->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(target); line && place.cursor >= 0) line->setCursorPosition(place.cursor);
}

} // namespace

void keepAcross(QWidget* scope, const std::function<void()>& redraw) {
    const Place place = take(scope);
    redraw();
    restoreFocus(scope, place);
    for (const Scrolled& s : place.scrolled) {
        if (!s.area || goingAway(s.area, scope)) continue;
        for (QObject* old : s.area->findChildren<QObject*>(QLatin1String(kScrollHoldName), Qt::FindDirectChildrenOnly))
            delete old;
        new ScrollHold(s.area, s.share);
    }
}

void redrawOnRescale(QWidget* scope, std::function<void()> redraw) {
    QObject::connect(&ScreenScale::instance(), &ScreenScale::resized, scope,
                     [scope, redraw = std::move(redraw)] { keepAcross(scope, redraw); });
}

} // namespace molv::operator_place
