// The drop-down of all screens over SelItem choices. Controlled by its owner: setValue never
// reports; choosing an entry reports its value. A value that matches no choice keeps the text
// shown before (empty at first). Tab reaches the box (not while it is disabled), which shows a
// ring; Space, F4 or Alt+Down open the list, Up and Down choose the entry before or after the
// chosen one. In the open list Up, Down, Home and End move, Return chooses and Escape closes it
// without choosing.
#pragma once
#include "app/models/sel_item.h"

#include <QFontMetrics>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;
class QListWidget;

namespace molv {

namespace select_model {
// The text the box shows for a value: empty for no value, the label of the first choice whose
// value equals it, else the text shown before.
QString shownText(const QList<SelItem>& items, const QVariant& value, const QString& previous);
// Where the open list's top goes: one box height below the box's top, or, when it would run past
// the bottom of the area (the window), right above the box, never above the area's top.
int popupTop(int boxTop, int boxHeight, int listHeight, int areaTop, int areaBottom);
inline constexpr int entryHeight = 48;
inline constexpr int entryPadding = 10;
// The open list's size: the box's width less 50 or, when an entry needs more, that entry's text
// and its padding on both sides; as many entries high as there are, or as fit into the room.
QSize popupListSize(int boxWidth, const QStringList& labels, const QFontMetrics& fm, int roomHeight);
} // namespace select_model

struct SelectWidgetOptions {
    QList<SelItem> items;
    QVariant value;
    QString label; // empty: no label
    double width = 230;
    double labelWidth = 135;
    double height = 35;
    QWidget* prefix = nullptr;
    bool disabled = false;
    std::function<void(const QVariant&)> onChanged;
    double fontSize = 14; // of the chosen entry and of the list's entries
    // Set: the box is `width` wide where its row has room and narrows to this where it has not,
    // never below what its longest choice needs.
    std::optional<double> minWidth;
    // The corners of the box, which its focus ring follows.
    double radius = 4;
};

class SelectWidget : public QWidget {
    Q_OBJECT
public:
    explicit SelectWidget(SelectWidgetOptions options, QWidget* parent = nullptr);
    ~SelectWidget() override;

    void setValue(const QVariant& value);
    void setItems(QList<SelItem> items);
    void setDisabled(bool disabled);
    void setOnChanged(std::function<void(const QVariant&)> onChanged) { options_.onChanged = std::move(onChanged); }

    QString shownText() const { return shown_; }
    QVariant chosen() const { return chosen_; }
    bool isOpen() const { return open_; }
    QFrame* box() const { return box_; }
    // The chosen entry's text in the closed box.
    QLabel* shownLabel() const { return text_; }
    // The label before the box (null without a label).
    QLabel* labelBox() const { return label_; }
    // The open pop-up list (null while closed).
    QListWidget* popupList() const;
    QWidget* popup() const { return popup_; }

    // Opens the list, as a press on the box does.
    void openList();
    void choose(int index);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    int widestLabel(const QFontMetrics& fm) const;
    void popupClosed();
    bool boxKey(const QKeyEvent* key);

    SelectWidgetOptions options_;
    QVariant chosen_;
    QString shown_;
    bool open_ = false;
    QLabel* label_ = nullptr;
    QFrame* box_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* arrow_ = nullptr;
    QPointer<QFrame> popup_;
};

} // namespace molv
