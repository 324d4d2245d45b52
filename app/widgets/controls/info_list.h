// Result lists: rows of a label and a message with the labels right-aligned in one column
// (InfoList, a table view over an InfoListModel), and such lists grouped under a printer's name
// (InfoGroup). Text 14, 0xFF333333, line height 1.5; the block is centred in its space.
#pragma once
#include "app/widgets/controls/info_item.h"

#include <QFont>
#include <QWidget>

class QLabel;
class QTableView;

namespace molv {

class InfoListModel;

namespace info_list {
// The font of the result rows.
QFont resultFont();
// The width of the label column: the widest label laid out in one line, plus 20 (20 for none).
double getLabelMaxWidth(const QList<InfoItem>& rows, const QFont& font);
} // namespace info_list

class InfoList : public QWidget {
    Q_OBJECT
public:
    explicit InfoList(QList<InfoItem> items, QWidget* parent = nullptr);

    const QList<InfoItem>& items() const;
    int labelColumnWidth() const { return labelWidth_; }
    InfoListModel* model() const { return model_; }
    // The rows; none when the list is empty.
    QTableView* view() const { return view_; }
    // Where a row's label or message text is drawn, in this widget's coordinates.
    QRect textRect(int row, int column) const;

private:
    InfoListModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    int labelWidth_ = 0;
};

class InfoGroup : public QWidget {
    Q_OBJECT
public:
    explicit InfoGroup(QList<InfoGroupItem> groups, QWidget* parent = nullptr);

    QList<InfoList*> lists() const { return lists_; }
    QList<QLabel*> names() const { return names_; }

private:
    QList<InfoList*> lists_;
    QList<QLabel*> names_;
};

} // namespace molv
