// The titled frame of page sections: the title is laid over the top border.
#pragma once
#include <QWidget>

namespace molv {

class Panel : public QWidget {
    Q_OBJECT
public:
    Panel(const QString& title, QWidget* child, bool highlight = false, QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool highlight() const { return highlight_; }
    QWidget* child() const { return child_; }
    // The frame's rectangle (inside the outer margins).
    QRectF frameRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QWidget* child_;
    bool highlight_;
    int marginTop_;
    int marginBottom_;
};

} // namespace molv
