#include "app/system_setting/logs/logs.h"

#include "app/system_setting/logs/logs_list_model.h"
#include "app/system_setting/logs/logs_row_delegate.h"
#include "app/system_setting/page_button.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/app_text_style.h"
#include "app/widgets/controls/plain_text.h"
#include "app/widgets/controls/row_keys.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace molv {

Logs::Logs(QWidget* parent) : QWidget(parent), state_(new LogsState(this)) {
    setObjectName(QStringLiteral("page_logs"));
    model_ = new LogsListModel(state_, this);
    column_ = whitePageColumn(this);
    column_->addWidget(buildTitle());
    column_->addWidget(buildSliverList(), 1);
    rescale();
    connect(&Translator::instance(), &Translator::localeChanged, this, &Logs::retranslate);
    // The lines stay where they are scrolled to: only the sizes follow the new scale.
    operator_place::redrawOnRescale(this, [this] { rescale(); });
    // A database that cannot be opened or read is told by a notice; the page keeps its title.
    bindReports(state_->reports(), this);
    detach(state_->getLogsList());
}

QLabel* Logs::buildTitle() {
    title_ = plain_text::label(QString());
    title_->setObjectName(QStringLiteral("logsTitle"));
    app_style::setTextColor(title_, AppTextStyle::setColorStyle().color);
    retranslate();
    return title_;
}

QListView* Logs::buildSliverList() {
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("logsList"));
    list_->setModel(model_);
    list_->setItemDelegate(new LogsRowDelegate(list_));
    // Lines of one height: the view places only those that scroll into sight.
    list_->setUniformItemSizes(true);
    list_->setLayoutMode(QListView::Batched);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->viewport()->setAutoFillBackground(false);
    // The lines are walked with the arrows and the page keys; there is nothing to tick.
    row_keys::install(list_);
    return list_;
}

void Logs::rescale() {
    padPageColumn(column_);
    column_->setSpacing(int(sh(10)));
    title_->setFont(app_style::font(AppTextStyle::setColorStyle()));
}

void Logs::retranslate() {
    title_->setText(molv::tr(QStringLiteral("recentNews")));
}

} // namespace molv
