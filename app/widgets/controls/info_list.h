// Result lists: rows of a label and a message with the labels right-aligned in one column
// (InfoList), and such lists grouped under a printer's name (InfoGroup). Text 14, 0xFF333333,
// line height 1.5; the block is centred in its space.
#pragma once
#include "app/widgets/controls/info_item.h"

#include <QFont>
#include <QWidget>

class QLabel;

namespace molv {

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

    const QList<InfoItem>& items() const { return items_; }
    int labelColumnWidth() const { return labelWidth_; }
    QList<QLabel*> labels() const { return labels_; }
    QList<QLabel*> messages() const { return messages_; }

private:
    QList<InfoItem> items_;
    int labelWidth_ = 0;
    QList<QLabel*> labels_;
    QList<QLabel*> messages_;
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
