// The tool bar of icon-and-label entries. Every tap reports the entry's id; only the entry of id
// 2 changes its look with the page's selection (grey label and plain icon while it is empty). Each
// entry is a button of the Tab chain: Space or Return presses it, a ring shows its focus.
#pragma once
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace molv {

struct IconText {
    QString icon; // asset path of an SVG image, or empty
    QString activeIcon; // shown while the entry counts as active, or empty
    QString label; // translation key
    int id = 0;
    bool visible = true;
};

namespace icon_model {
inline constexpr int selectionDependentId = 2;
// The icon an entry shows: the active icon (or the icon when it has none) for id 2 with a
// selection, else the icon.
QString shownIcon(const IconText& entry, bool selectionEmpty);
// Whether the entry's label is drawn grey.
bool greyLabel(const IconText& entry, bool selectionEmpty);
} // namespace icon_model

class IconModel : public QWidget {
    Q_OBJECT
public:
    IconModel(std::function<void(int id)> onTap, QList<IconText> entries, bool selectionEmpty = true,
              QWidget* parent = nullptr);

    // The page's selection changed; only whether it is empty matters.
    void setSelectionEmpty(bool empty);
    QWidget* entryWidget(int id) const;

private:
    void build();
    QWidget* buildChild(const IconText& entry);
    // A change of the selection or the language changes the entries in place: the focus and the
    // Tab order stay.
    void restyle();

    std::function<void(int)> onTap_;
    QList<IconText> entries_;
    bool selectionEmpty_;
    QList<QPair<int, QWidget*>> shown_;
};

} // namespace molv
