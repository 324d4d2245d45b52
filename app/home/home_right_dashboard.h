// The till's right-hand panel: the search keyword above the key grid.
#pragma once
#include <QWidget>

namespace molv {

class BoardGridView;

// The keyword typed so far, or "请输入PLU" while there is none.
class KeywordDisplay : public QWidget {
    Q_OBJECT
public:
    explicit KeywordDisplay(QWidget* parent);
    QString text() const;
    QString keyword() const { return keyword_; }
    int rebuilds() const { return rebuilds_; }

    static inline const QString emptyText = QStringLiteral("请输入PLU");

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString keyword_;
    int rebuilds_ = 0;
};

class HomeRightDashboard : public QWidget {
    Q_OBJECT
public:
    explicit HomeRightDashboard(QWidget* parent);
    KeywordDisplay* keywordDisplay() const { return keyword_; }
    BoardGridView* grid() const { return grid_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KeywordDisplay* keyword_;
    BoardGridView* grid_;
};

} // namespace molv
