// The till's bottom panel with the letter keyboard; every letter key, "↓" and "←" included,
// appends its title to the search keyword.
#pragma once
#include <QWidget>

namespace molv {

class LetterKey : public QWidget {
    Q_OBJECT
public:
    explicit LetterKey(QString title, QWidget* parent = nullptr);
    QString title() const { return title_; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString title_;
    bool pressed_ = false;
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
