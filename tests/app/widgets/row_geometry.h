// Checks of what the operator sees of a dialog's rows: labelled rows stand in one column (each
// label holds its whole text, the labels start at one x and have one width, the boxes after them
// start at one x), and a line edit shows its whole text.
#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QStyle>
#include <QStyleOptionFrame>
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

// Whether the line edit shows its text whole, not scrolled: the text and the cursor fit the
// style's contents rectangle less the line edit's own margin of 2 on each side, as it paints.
inline bool showsWholeText(QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
    return edit->fontMetrics().horizontalAdvance(edit->text()) + 1 <= contents.width() - 2 * 2;
}

// Values with every digit of a box's kind at full length ("000.000.000.000" ... "999.999.999.999",
// "00:00:00:00:00:00" ... "FF:FF:FF:FF:FF:FF"), so that the widest digit of any font is among them.
inline QStringList widestAddresses(bool mac) {
    QStringList values;
    const QString digits = mac ? QStringLiteral("0123456789ABCDEF") : QStringLiteral("0123456789");
    for (const QChar d : digits) {
        // An address box holds 0 to 255: "199" stands for the nines.
        const QString part = mac || d <= u'2' ? QString(mac ? 2 : 3, d) : QStringLiteral("1") + QString(2, d);
        values << QStringList(mac ? 6 : 4, part).join(mac ? u':' : u'.');
    }
    return values;
}

} // namespace molv::test
