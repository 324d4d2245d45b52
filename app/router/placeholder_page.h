// A page that stands where a screen is not part of the console yet; it says so in the current language.
#pragma once
#include <QWidget>

class QLabel;

namespace molv {

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(QString textKey, QWidget* parent = nullptr);
    QString text() const;

private:
    void retranslate();
    QString textKey_;
    QLabel* label_ = nullptr;
};

} // namespace molv
