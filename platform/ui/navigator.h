// The one navigator of the screens: a stack of named pages with a slide-in transition, and modal
// dialogs shown above the pages as routes of their own (never through a nested event loop).
#pragma once
#include "platform/ui/export.h"

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QVariantAnimation;

namespace molv {

// What a route name stands for. A null page means the name is unknown.
struct Route {
    QWidget* page = nullptr;
    bool slide = true; // slide in from the right; false gives the plain (immediate) transition
};
using RouteGenerator = std::function<Route(const QString& name)>;

class MOLV_UI_EXPORT Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    void setRouteGenerator(RouteGenerator generator);

    // Pushes the page of a route name; an unknown name pushes a page that says so.
    void pushNamed(const QString& name);
    void push(QWidget* page, bool slide = true);
    // Pops the topmost route: the top dialog when one is open, else the top page. The first page
    // is never popped (false).
    bool pop();
    // A pop asked for from inside a widget: inside a dialog it closes that dialog, inside a page it
    // pops the topmost route; from a widget of neither (a dialog already gone) it does nothing.
    bool popFrom(QWidget* inside);
    // Drops every page and dialog and shows the pages of these names, the last on top, at once.
    void replaceStack(const QStringList& names);

    // Shows a modal dialog over everything and returns at once. The navigator owns the content.
    // While it is open it keeps the window's keys: Tab and Shift+Tab walk round its own widgets,
    // no key reaches what lies behind it, Escape presses its close control (pressOnEscape) and
    // Return its confirming one (pressOnReturn).
    // onClosed runs once the dialog is off the stack and hidden.
    void showDialog(QWidget* content, bool closeOnOutsideTap, std::function<void()> onClosed = {});
    bool closeDialog(QWidget* content);

    int depth() const { return pages_.size(); }
    QWidget* topPage() const { return pages_.isEmpty() ? nullptr : pages_.last().data(); }
    QList<QWidget*> pages() const;
    int dialogCount() const { return dialogs_.size(); }
    QWidget* topDialog() const;
    bool isAnimating() const;

    // Makes Escape inside a dialog press this control of it, as a click would (not while it is
    // disabled or hidden). Meant for a close control whose press only closes its dialog.
    static void pressOnEscape(QAbstractButton* control);
    // Makes Return inside a dialog press this control of it, unless a button or an editor of lines
    // has the focus: the dialog's confirming control, as a default button is.
    static void pressOnReturn(QAbstractButton* control);

    // The nearest navigator above a widget (a dialog's content counts as below its navigator).
    static Navigator* of(const QWidget* widget);
    // The transition: 500 ms (setting "navigatorTransition") along cubic (0.4, 0, 0.2, 1).
    static QEasingCurve slideCurve();
    static int slideDurationMs();
    static QString unknownRouteText(const QString& name);

signals:
    void stackChanged();
    void transitionFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DialogRoute {
        QPointer<QWidget> barrier;
        QPointer<QWidget> content;
        bool closeOnOutsideTap = false;
        std::function<void()> onClosed;
        // Where the keyboard was when the dialog opened; it goes back there when the dialog goes.
        QPointer<QWidget> focusBelow;
    };
    void returnFocus(QWidget* before);
    bool holdsKeys(const QWidget* widget) const;
    void focusInto(const DialogRoute& route);
    bool keepKeys(QWidget* target, const QKeyEvent* key);
    void finishTransition();
    void layoutDialog(const DialogRoute& route);
    void removeDialogAt(int index);
    int dialogIndexOf(const QWidget* inside) const;
    bool isInsidePage(const QWidget* inside) const;

    RouteGenerator generator_;
    QList<QPointer<QWidget>> pages_;
    QList<DialogRoute> dialogs_;
    QVariantAnimation* animation_ = nullptr;
    QPointer<QWidget> entering_;
    QPointer<QWidget> leaving_;
    QObject* keyFilter_;
};

// A global key of a navigator: code outside a screen reaches the navigator through it.
class MOLV_UI_EXPORT NavigatorKey {
public:
    // None once the navigator is being destroyed (its children go first and may still ask).
    Navigator* currentState() const { return qobject_cast<Navigator*>(navigator_.data()); }
    void attach(Navigator* navigator) { navigator_ = navigator; }

private:
    QPointer<QWidget> navigator_;
};

// The key of the application's navigator: made on first use, the same object for the whole process.
MOLV_UI_EXPORT NavigatorKey& applicationNavigatorKey();

} // namespace molv
