// Values handed down a screen subtree: a value provided at a widget is found from every widget
// below it (the nearest provider wins).
#pragma once
#include "platform/ui/export.h"

#include <QObject>
#include <QWidget>

namespace molv::provider {

// The widget does not own the value.
MOLV_UI_EXPORT void provide(QWidget* at, QObject* value);
MOLV_UI_EXPORT QObjectList providedAt(const QWidget* at);

// The nearest provided value of type T at or above the widget; null when there is none.
template <typename T>
T* of(const QWidget* from) {
    for (const QWidget* w = from; w; w = w->parentWidget())
        for (QObject* o : providedAt(w))
            if (T* hit = qobject_cast<T*>(o)) return hit;
    return nullptr;
}

} // namespace molv::provider
