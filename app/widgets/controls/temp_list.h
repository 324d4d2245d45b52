// A titled, selectable list of names with buttons below it (a printer's stored files).
#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>

class QListWidget;

namespace molv {

class TempList : public QWidget {
    Q_OBJECT
public:
    TempList(const QString& titleKey, const QStringList& items, const QList<QWidget*>& buttons, int selectedIndex,
             std::function<void(int)> onSelect, QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }
    // The marked line, -1 when none (an index outside the list marks nothing).
    int markedRow() const;
    QListWidget* list() const { return list_; }
    void tapRow(int row);

private:
    void restyle();

    QStringList items_;
    int selected_;
    std::function<void(int)> onSelect_;
    QListWidget* list_ = nullptr;
};

} // namespace molv
