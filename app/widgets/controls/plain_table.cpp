#include "app/widgets/controls/plain_table.h"

#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/app_text_style.h"
#include "app/widgets/controls/row_keys.h"

#include <QHeaderView>
#include <QTableView>

namespace molv::plain_table {

void setUp(QTableView* view, int checkColumn) {
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    row_keys::installTicked(view, checkColumn);
    view->setShowGrid(false);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void setUpTicked(QTableView* view, int checkColumn, std::function<void(int row)> toggle) {
    setUp(view, checkColumn);
    view->setWordWrap(false);
    // The header's font goes in its style sheet: a font set on a header with a style sheet is lost
    // once the application's style sheet is polished again.
    const TextStyle& style = AppTextStyle::setColorStyle();
    const QFont headerFont = app_style::font(style);
    view->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { color: %1; background: white; border: none;"
                       " border-bottom: 1px solid #E2E2E2; padding: 6px; font-size: %2px; }")
            .arg(app_style::css(style.color))
            .arg(headerFont.pixelSize() > 0 ? headerFont.pixelSize() : 16));
    view->setFont(app_style::font(14));
    view->horizontalHeader()->setSectionResizeMode(checkColumn, QHeaderView::Fixed);
    view->horizontalHeader()->resizeSection(checkColumn, 48);
    view->horizontalHeader()->setHighlightSections(false);
    view->verticalHeader()->setDefaultSectionSize(44);
    // The check box column takes its own clicks.
    QObject::connect(view, &QTableView::clicked, view,
                     [checkColumn, toggle = std::move(toggle)](const QModelIndex& index) {
                         if (index.column() != checkColumn) toggle(index.row());
                     });
}

} // namespace molv::plain_table
