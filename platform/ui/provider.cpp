/*
 * Keeps the provided objects as a list in a dynamic property of the widget itself, so the list
 * goes away with the widget.
 */
#include "platform/ui/provider.h"

#include <QPointer>
#include <QVariant>

namespace molv::provider {

namespace {
constexpr const char* kProperty = "molv_provided";
using Provided = QList<QPointer<QObject>>;
} // namespace

void provide(QWidget* at, QObject* value) {
    if (!at || !value) return;
    Provided list = at->property(kProperty).value<Provided>();
    // Newest first: of() takes the first match, so a later value hides an earlier one of its type.
    list.prepend(value);
    at->setProperty(kProperty, QVariant::fromValue(list));
}

QObjectList providedAt(const QWidget* at) {
    QObjectList out;
    for (const auto& p : at->property(kProperty).value<Provided>())
        if (p) out.append(p.data());
    return out;
}

} // namespace molv::provider
