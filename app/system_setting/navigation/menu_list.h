// The settings menu column: the operator's row (picture, name, role), one row per offered entry,
// and the exit button. Rows are marked by the entry's index, never by their position. The rows are
// one stop of the keyboard (the current row): Up, Down, Home and End move among them, Space and
// Return open the focused row's page.
#pragma once
#include "app/system_setting/navigation/menu_map.h"
#include "app/system_setting/navigation/right_nav_bar_state.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace molv {

class InsButton;

class RightNavBar : public QWidget {
    Q_OBJECT
public:
    RightNavBar(const QList<MenuMap>* entries, std::function<void(int)> onTap, int currentIndex,
                QWidget* parent = nullptr);

    RightNavBarState* state() const { return state_; }
    void setCurrentIndex(int index) { currentIndex_ = index; }
    void rebuild();
    // The row of the entry at this position.
    QWidget* buildChild(int position);
    QWidget* buildImageContainer();
    void tapTab(int index);

    // The rows now drawn, by entry index, and the picture.
    QWidget* row(int index) const;
    QWidget* picture() const { return picture_; }
    // Whether the row of this index is drawn as the current one.
    bool isMarked(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row the arrow key leads to from this one; null at the column's end.
    QWidget* rowAfter(const QWidget* from, int key) const;

    const QList<MenuMap>* entries_;
    std::function<void(int)> onTap_;
    int currentIndex_;
    int builtIndex_ = -1; // the current entry when the rows were last built
    RightNavBarState* state_;
    QVBoxLayout* rowsLayout_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> rowsHolder_;
    QList<QPair<int, QPointer<QWidget>>> rows_;
    QPointer<QWidget> picture_;
};

class MenuList : public QWidget {
    Q_OBJECT
public:
    MenuList(int currentIndex, const QList<MenuMap>* entries, std::function<void(int)> onTap,
             QWidget* parent = nullptr);

    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index);
    void onTapNav(int index);
    // Redraws the rows (the shell's key to this column).
    void rebuild();
    RightNavBar* navBar() const { return navBar_; }
    InsButton* exitButton() const { return exit_; }

private:
    // Sizes, corner and exit button at the window's current scale.
    void applyScale();

    int currentIndex_;
    std::function<void(int)> onTap_;
    QVBoxLayout* column_ = nullptr;
    RightNavBar* navBar_ = nullptr;
    QPointer<InsButton> exit_;
};

} // namespace molv
