// The shell's pages that stand in for the pages not built yet: a placeholder naming its page, and
// the users placeholder through which administrators reach the user dialog.
#pragma once
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace molv {

class InsButton;

class SettingPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit SettingPlaceholder(QString key, QWidget* parent = nullptr);
    QString key() const { return key_; }
    QString text() const;

protected:
    QVBoxLayout* column() const { return column_; }

private:
    void retranslate();
    QString key_;
    QVBoxLayout* column_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* note_ = nullptr;
};

// "user": offers administrators the add-user dialog and the edit of their own row.
class UserPlaceholder : public SettingPlaceholder {
    Q_OBJECT
public:
    explicit UserPlaceholder(QWidget* parent = nullptr);
    InsButton* addButton() const { return add_; }
    InsButton* editOwnButton() const { return editOwn_; }

private:
    InsButton* add_ = nullptr;
    InsButton* editOwn_ = nullptr;
};

} // namespace molv
