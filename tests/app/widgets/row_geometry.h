// Checks that the labelled rows of a dialog stand in one column: each label holds its whole text,
// the labels start at one x and have one width, and the boxes after them start at one x.
#pragma once
#include <QLabel>
#include <QList>
#include <QWidget>
#include <gtest/gtest.h>

namespace molv::test {

struct LabelledRow {
    QLabel* label;
    QWidget* box;
};

inline void expectRowsInOneColumn(QWidget* dialog, const QList<LabelledRow>& rows, const std::string& where) {
    ASSERT_FALSE(rows.isEmpty()) << where;
    const int labelX = rows[0].label->mapTo(dialog, QPoint()).x();
    const int labelWidth = rows[0].label->width();
    const int boxX = rows[0].box->mapTo(dialog, QPoint()).x();
    for (const LabelledRow& row : rows) {
        const std::string text = row.label->text().toStdString();
        EXPECT_LE(row.label->sizeHint().width(), row.label->width()) << where << ": \"" << text << "\" is cut";
        EXPECT_EQ(row.label->mapTo(dialog, QPoint()).x(), labelX) << where << ": label \"" << text << "\"";
        EXPECT_EQ(row.label->width(), labelWidth) << where << ": label \"" << text << "\"";
        EXPECT_EQ(row.box->mapTo(dialog, QPoint()).x(), boxX) << where << ": box after \"" << text << "\"";
    }
}

} // namespace molv::test
