#include "app/system_setting/navigation/setting_pages.h"

#include "app/authentication/current_user.h"
#include "app/tool/log_utils.h"
#include "app/widgets/add_user/add_user.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/ins_button.h"
#include "platform/ui/screen_scale.h"
#include "platform/ui/translator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace molv {

SettingPlaceholder::SettingPlaceholder(QString key, QWidget* parent) : QWidget(parent), key_(std::move(key)) {
    setObjectName(QStringLiteral("page_") + key_);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(int(sw(40)), int(sh(40)), int(sw(40)), int(sh(40)));
    title_ = new QLabel(this);
    title_->setFont(app_style::font(AppTextStyle::setActiveUserStyle()));
    app_style::setTextColor(title_, app_style::titleBlue());
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    note_->setFont(app_style::font(AppTextStyle::setDescStyle()));
    app_style::setTextColor(note_, AppTextStyle::setDescStyle().color);
    column_->addWidget(title_);
    column_->addWidget(note_);
    column_->addStretch();
    connect(&Translator::instance(), &Translator::localeChanged, this, &SettingPlaceholder::retranslate);
    retranslate();
}

QString SettingPlaceholder::text() const {
    return title_->text() + QLatin1Char('\n') + note_->text();
}

void SettingPlaceholder::retranslate() {
    title_->setText(molv::tr(key_));
    note_->setText(molv::tr(QStringLiteral("pageNotReady")));
}

UserPlaceholder::UserPlaceholder(QWidget* parent) : SettingPlaceholder(QStringLiteral("user"), parent) {
    const auto& user = currentUser();
    // Rights are checked again by the dialog where it stores.
    if (!user || (user->type != 0 && user->type != 1)) return;
    auto* row = new QHBoxLayout;
    auto button = [this](const QString& key, std::function<void()> onPressed) {
        auto* b = new InsButton(InsButtonOptions{key, Qt::white, app_style::titleBlue(), ssp(22), sw(200), sh(50),
                                                 false, std::move(onPressed), true},
                                this);
        b->setObjectName(key);
        return b;
    };
    const auto logged = [](const QString& message) { LogUtils::d(QStringLiteral("user dialog: ") + message); };
    add_ = button(QStringLiteral("addUser"), [this, logged] { AddUser::open(this, logged); });
    editOwn_ = button(QStringLiteral("editUser"), [this, logged] { AddUser::open(this, logged, currentUser()); });
    row->addWidget(add_);
    row->addWidget(editOwn_);
    row->addStretch();
    column()->insertLayout(2, row);
}

} // namespace molv
