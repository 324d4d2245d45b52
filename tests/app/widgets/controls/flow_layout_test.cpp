#include "app/widgets/controls/flow_layout.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace molv;

namespace {
// Three boxes of 100, 60 and 80 by 20, 10 apart across and 5 apart down, in 4 of margin.
struct Row {
    QWidget host;
    QList<QWidget*> boxes;
    FlowLayout* layout = new FlowLayout(&host, 10, 5);
    Row() {
        layout->setContentsMargins(4, 4, 4, 4);
        for (int w : {100, 60, 80}) {
            auto* box = new QWidget(&host);
            box->setFixedSize(w, 20);
            layout->addWidget(box);
            boxes << box;
        }
    }
    QList<QPoint> placedAt(int width) {
        layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width)));
        QList<QPoint> at;
        for (QWidget* b : boxes) at << b->pos();
        return at;
    }
};
} // namespace

TEST(FlowLayoutTest, ItemsStandSideBySideAndWrapWhereTheNextWouldPassTheEdge) {
    struct Case {
        int width;
        QList<QPoint> at;
        int height;
    };
    const Case cases[] = {
        // 4 + 100 + 10 + 60 + 10 + 80 + 4 = 268: one line.
        {268, {{4, 4}, {114, 4}, {184, 4}}, 28},
        // One pixel less: the third goes on the next line.
        {267, {{4, 4}, {114, 4}, {4, 29}}, 53},
        // As narrow as the widest: one to a line.
        {108, {{4, 4}, {4, 29}, {4, 54}}, 78},
    };
    for (const Case& c : cases) {
        Row row;
        EXPECT_EQ(row.placedAt(c.width), c.at) << c.width;
        EXPECT_EQ(row.layout->heightForWidth(c.width), c.height) << c.width;
    }
}

TEST(FlowLayoutTest, AsksForOneLineAndNeedsOnlyTheWidestItem) {
    Row row;
    EXPECT_EQ(row.layout->sizeHint(), QSize(268, 28));
    EXPECT_EQ(row.layout->minimumSize().width(), 108);
    // A hidden item takes no room.
    row.boxes[1]->hide();
    EXPECT_EQ(row.layout->sizeHint(), QSize(198, 28));
    EXPECT_EQ(row.placedAt(198)[2], QPoint(114, 4));
}
