/*
 * Draws the users page over a state object that holds the rows and the ticks. The constructor
 * creates that state once, builds the content, connects the two and only then starts the first
 * load. A rescale builds the content again over the same state, so rows and ticks outlast it.
 */
#include "app/system_setting/user/user.h"

#include "app/system_setting/page_button.h"
#include "app/widgets/add_user/add_user.h"
#include "app/widgets/controls/icon_model.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"

#include <QVBoxLayout>

namespace molv::user_page {

User::User(QWidget* parent) : QWidget(parent), state_(new UserState(this)) {
    setObjectName(QStringLiteral("page_user"));
    bindReports(state_->reports(), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build();
    operator_place::redrawOnRescale(this, [this] { build(); });

    // The lambda reads toolBar_ when the signal comes, so it reaches the tool bar of the latest
    // build and needs no new connection after a rescale.
    connect(state_, &UserState::selectionChanged, this,
            [this] { toolBar_->setSelectionEmpty(state_->selection().isEmpty()); });
    state_->setDialogOpener([this](std::optional<molv::User> user, UserState::Callback callback) {
        AddUser::open(this, std::move(callback), std::move(user));
    });
    state_->initState();
}

void User::build() {
    // From the constructor or a resize: nothing of the old content is inside a call.
    delete content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    QVBoxLayout* column = whitePageColumn(content_);
    toolBar_ = new IconModel([this](int id) { state_->onTap(id); }, state_->toolBar(), state_->selection().isEmpty());
    column->addWidget(toolBar_, 0, Qt::AlignLeft);
    table_ = new GroupAbleDataTable(state_->table());
    column->addWidget(table_);
    column->addStretch();
}

} // namespace molv::user_page
