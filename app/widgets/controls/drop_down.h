// A pill-shaped drop-down of a few fixed entries behind an icon. The entries' labels are translation
// keys, looked up again by retranslate(); choosing an entry reports its value, setValue does not.
// Tab reaches it, and the keyboard opens and chooses as SelectWidget's does.
#pragma once
#include "app/models/sel_item.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace molv {

class SelectWidget;

struct DropDownOptions {
    QList<SelItem> entries; // label: a translation key; value: a string
    QString value;
    QPixmap icon; // shown in a 24 x 24 box before the value
    double width = 300;
    double height = 50;
    std::function<void(const QString&)> onChanged;
};

class DropDown : public QWidget {
    Q_OBJECT
public:
    explicit DropDown(DropDownOptions options, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const { return value_; }
    SelectWidget* select() const { return select_; }
    void retranslate();

private:
    QList<SelItem> entries_;
    QString value_;
    std::function<void(const QString&)> onChanged_;
    SelectWidget* select_ = nullptr;
};

} // namespace molv
