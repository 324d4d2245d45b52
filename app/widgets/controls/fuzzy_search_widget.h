// The searchable model picker: a box that opens a list with a search field; the list narrows to
// the choices whose value holds the search text, ignoring case. The list closes by a second tap on
// the box or by a choice, and each opening starts with an empty search.
#pragma once
#include "app/models/sel_item.h"

#include <QFrame>
#include <QPointer>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace molv {

namespace fuzzy {
// All choices for an empty search, else those whose value contains it, ignoring case, in order.
QList<SelItem> filteredItems(const QList<SelItem>& items, const QString& search);
} // namespace fuzzy

class FuzzySearchWidget : public QWidget {
    Q_OBJECT
public:
    FuzzySearchWidget(QList<SelItem> items, std::function<void(const QString&)> onChanged, double width = 210,
                      double labelWidth = 130, double height = 35, QWidget* parent = nullptr);
    ~FuzzySearchWidget() override;

    void setItems(QList<SelItem> items);
    void toggleDropdown();
    void setSearchText(const QString& text);
    void chooseRow(int row);

    bool isOpen() const { return open_; }
    QString searchText() const { return search_; }
    QString chosenText() const { return chosen_; }
    QList<SelItem> filteredItems() const { return fuzzy::filteredItems(items_, search_); }
    QFrame* box() const { return box_; }
    QLabel* labelBox() const { return label_; }
    QFrame* panel() const { return panel_; }
    QLineEdit* searchField() const { return searchField_; }
    QListWidget* list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void fillList();
    void placePanel();

    QList<SelItem> items_;
    std::function<void(const QString&)> onChanged_;
    double width_;
    double labelWidth_;
    double height_;
    bool open_ = false;
    QString search_;
    QString chosen_;
    QLabel* label_ = nullptr;
    QFrame* box_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* arrow_ = nullptr;
    QPointer<QFrame> panel_;
    QLineEdit* searchField_ = nullptr;
    QListWidget* list_ = nullptr;
};

} // namespace molv
