// Short messages to the operator: shown by the window's overlay host, printed while there is no
// window. A toast tells information, a success or a failure; it looks the same for each, and its
// kind goes to a handler that tests install to collect and judge them.
#pragma once
#include "app/tool/reports.h"

#include <QString>
#include <functional>

namespace molv {

using ToastKind = Reports::Kind;
using ToastHandler = std::function<void(const QString& text)>;
using KindToastHandler = std::function<void(ToastKind kind, const QString& text)>;

void showToast(const QString& text, ToastKind kind = ToastKind::info);
// An empty handler restores the default. The first sees the text only.
void setToastHandler(ToastHandler handler);
void setKindToastHandler(KindToastHandler handler);

} // namespace molv
