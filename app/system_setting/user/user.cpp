#include "app/system_setting/user/user.h"

#include "app/system_setting/page_button.h"
#include "app/widgets/add_user/add_user.h"
#include "app/widgets/controls/icon_model.h"
#include "app/widgets/report/report_binder.h"

#include <QVBoxLayout>

namespace molv::user_page {

User::User(QWidget* parent) : QWidget(parent), state_(new UserState(this)) {
    setObjectName(QStringLiteral("page_user"));
    bindReports(state_->reports(), this);
    QVBoxLayout* column = whitePageColumn(this);
    toolBar_ = new IconModel([this](int id) { state_->onTap(id); }, state_->toolBar(), true);
    column->addWidget(toolBar_, 0, Qt::AlignLeft);
    table_ = new GroupAbleDataTable(state_->table());
    column->addWidget(table_);
    column->addStretch();

    connect(state_, &UserState::selectionChanged, this,
            [this] { toolBar_->setSelectionEmpty(state_->selection().isEmpty()); });
    state_->setDialogOpener([this](std::optional<molv::User> user, UserState::Callback callback) {
        AddUser::open(this, std::move(callback), std::move(user));
    });
    state_->initState();
}

} // namespace molv::user_page
