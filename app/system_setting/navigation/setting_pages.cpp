/*
 * Builds a page of two labels, a title translated from the page's key and a fixed not-ready note,
 * kept at the top of a padded column. Both texts are set in retranslate, which runs once at
 * construction and again on each locale change, so an open page follows the language.
 */
#include "app/system_setting/navigation/setting_pages.h"

#include "app/widgets/controls/app_style.h"
#include "platform/core/translator.h"
#include "platform/ui/screen_scale.h"

#include <QLabel>
#include <QVBoxLayout>

namespace molv {

SettingPlaceholder::SettingPlaceholder(QString key, QWidget* parent) : QWidget(parent), key_(std::move(key)) {
    // Uses key_ because the parameter was already moved from in the initializer list.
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
    // The signal reports later changes only, so the first texts are set here.
    retranslate();
}

QString SettingPlaceholder::text() const {
    return title_->text() + QLatin1Char('\n') + note_->text();
}

void SettingPlaceholder::retranslate() {
    title_->setText(molv::tr(key_));
    note_->setText(molv::tr(QStringLiteral("pageNotReady")));
}

} // namespace molv
