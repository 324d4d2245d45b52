// A row of radio buttons, one per choice, wrapping into more lines where the row is narrow.
// Controlled by its owner; a tap on another choice reports its value as text. Read-only ignores
// taps but keeps the usual look. The group is one stop of the keyboard, shown by a ring round the
// chosen button: the arrows, Home and End choose, Space chooses the first when none is.
#pragma once
#include "app/models/sel_item.h"

#include <QList>
#include <QWidget>
#include <functional>

class QRadioButton;

namespace molv {

class InsRadioGroup : public QWidget {
    Q_OBJECT
public:
    InsRadioGroup(QList<SelItem> items, const QVariant& value, bool readOnly,
                  std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

    void setValue(const QVariant& value);
    void setReadOnly(bool readOnly);
    QVariant chosen() const { return chosen_; }
    // The index of the selected button, -1 when no choice matches.
    int selectedIndex() const;
    QRadioButton* button(int index) const { return buttons_.value(index); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void tapped(int index);
    void sync();

    QList<SelItem> items_;
    QVariant chosen_;
    bool readOnly_;
    std::function<void(const QString&)> onChanged_;
    QList<QRadioButton*> buttons_;
};

} // namespace molv
