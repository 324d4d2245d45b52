// Toasts and the loading overlay, drawn over the application window. One toast at a time (a new
// one replaces the shown one) for a fixed time; one loading overlay (showing again replaces its
// text, dismissing is idempotent).
#pragma once
#include "platform/ui/export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace molv {

class MOLV_UI_EXPORT OverlayHost {
public:
    // The window the overlays cover; without one, the window of the application's navigator.
    static void setHost(QWidget* window);
    static QWidget* host();

    // Shows a short text near the bottom; it goes away after the "toast" time (2000 ms).
    static void showToast(const QString& text);
    static QString toastText(); // the text on screen, empty when none
    static bool isToastShown();

    static void showLoading(const QString& text = {});
    static void dismissLoading();
    static bool isLoadingShown();
    static QString loadingText();

private:
    static QLabel* toastLabel(QWidget* host);
};

} // namespace molv
