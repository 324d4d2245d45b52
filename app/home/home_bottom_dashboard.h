// The till's bottom panel with the letter keyboard; every letter key, "↓" and "←" included,
// appends its title to the search keyword.
#pragma once
#include "app/widgets/controls/tap_area.h"

namespace molv {

class LetterKey : public TapArea {
    Q_OBJECT
public:
    explicit LetterKey(QString title, QWidget* parent = nullptr);
    QString title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

class ProductLetterKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit ProductLetterKeyboard(QWidget* parent = nullptr);
    // The first key of this title, row by row.
    LetterKey* key(const QString& title) const;

private:
    QList<LetterKey*> keys_;
};

class HomeBottomDashboard : public QWidget {
    Q_OBJECT
public:
    explicit HomeBottomDashboard(QWidget* parent = nullptr);
    ProductLetterKeyboard* keyboard() const { return keyboard_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProductLetterKeyboard* keyboard_;
};

} // namespace molv
