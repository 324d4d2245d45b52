// The shell's page that stands in for the pages not built yet: a placeholder naming its page.
#pragma once
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace molv {

class SettingPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit SettingPlaceholder(QString key, QWidget* parent = nullptr);
    QString key() const { return key_; }
    QString text() const;

private:
    void retranslate();
    QString key_;
    QVBoxLayout* column_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace molv
