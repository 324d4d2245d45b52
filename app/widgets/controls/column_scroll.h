// A scroll area that scrolls up and down only: it is at least as wide as its content's minimum
// with room for the scroll bar, follows that minimum when the content changes, and asks for the
// content's whole size (a plain scroll area caps its wish at a few dozen lines).
#pragma once
#include <QScrollArea>

namespace molv {

class ColumnScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit ColumnScroll(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
};

} // namespace molv
