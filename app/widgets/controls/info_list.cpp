#include "app/widgets/controls/info_list.h"

#include "app/widgets/controls/app_style.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace molv {

namespace {
constexpr int kGap = 20;

QLabel* resultLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(info_list::resultFont());
    app_style::setTextColor(label, app_style::resultText());
    label->setTextFormat(Qt::PlainText);
    // Line height 1.5 of the 14 text size.
    label->setMinimumHeight(21);
    return label;
}

QLabel* emptyText(QWidget* parent) {
    return resultLabel(QString(), parent);
}
} // namespace

QFont info_list::resultFont() {
    return app_style::font(14);
}

double info_list::getLabelMaxWidth(const QList<InfoItem>& rows, const QFont& font) {
    const QFontMetricsF fm(font);
    double widest = 0;
    for (const auto& row : rows) widest = std::max(widest, fm.horizontalAdvance(row.sn));
    return widest + kGap;
}

InfoList::InfoList(QList<InfoItem> items, QWidget* parent) : QWidget(parent), items_(std::move(items)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (items_.isEmpty()) {
        outer->addWidget(emptyText(this), 0, Qt::AlignCenter);
        return;
    }
    labelWidth_ = int(std::ceil(info_list::getLabelMaxWidth(items_, info_list::resultFont())));
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto& item : items_) {
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        QLabel* label = resultLabel(item.sn, block);
        label->setFixedWidth(labelWidth_);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        line->addWidget(label, 0, Qt::AlignTop);
        line->addSpacing(kGap);
        QLabel* msg = resultLabel(item.msg, block);
        msg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        line->addWidget(msg, 0, Qt::AlignTop);
        line->addStretch(1);
        column->addLayout(line);
        labels_.append(label);
        messages_.append(msg);
    }
    outer->addWidget(block, 0, Qt::AlignCenter);
}

InfoGroup::InfoGroup(QList<InfoGroupItem> groups, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (groups.isEmpty()) {
        outer->addWidget(emptyText(this), 0, Qt::AlignCenter);
        return;
    }
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto& group : groups) {
        QLabel* name = resultLabel(group.name, block);
        column->addWidget(name, 0, Qt::AlignLeft);
        column->addSpacing(10);
        auto* list = new InfoList(group.items, block);
        column->addWidget(list, 0, Qt::AlignLeft);
        names_.append(name);
        lists_.append(list);
    }
    outer->addWidget(block, 0, Qt::AlignCenter);
}

} // namespace molv
