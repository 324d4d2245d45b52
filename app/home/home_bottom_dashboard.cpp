/*
 * Builds the letter keyboard from homeLetterMenuRows() and paints the panel behind it. Each model
 * becomes a LetterKey whose tap sends its title to the ProductRepository; rows, keys and gaps get
 * their sizes as flex shares. The dashboard itself draws only the background and gives its whole
 * area to the keyboard.
 */
#include "app/home/home_bottom_dashboard.h"

#include "app/home/flex.h"
#include "app/home/keyboard_component.h"
#include "app/home/product_repository.h"
#include "app/widgets/controls/app_colors.h"
#include "platform/ui/screen_scale.h"

#include <QPainter>

namespace molv {

namespace {

constexpr int kKeyFlex = 118;
constexpr int kLetterLFlex = 187;
constexpr int kBackFlex = 258;
constexpr int kGapFlex = 19;

// A back key gets 258 shares against 118 for a plain one, so it is about 2.2 times as wide within
// the same row.
int keyFlex(HomeLetterMenuType type) {
    if (type == HomeLetterMenuType::back) return kBackFlex;
    if (type == HomeLetterMenuType::letterL) return kLetterLFlex;
    return kKeyFlex;
}

} // namespace

LetterKey::LetterKey(QString title, QWidget* parent) : TapArea(parent), title_(std::move(title)) {}

void LetterKey::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCentredText(p, rect(), Qt::white, title_, 42, AppColors::keyboardNumberColor());
}

ProductLetterKeyboard::ProductLetterKeyboard(QWidget* parent) : QWidget(parent) {
    auto* column = flex::line(this, QBoxLayout::TopToBottom);
    const auto& rows = homeLetterMenuRows();
    // One left indent per row, indexed by r, so the model may have at most three rows.
    const int indents[] = {18, 87, 18};
    // With three rows the height has 33 + 3 x 68 + 2 x 16 + 18 = 287 parts, so a key row takes
    // about 24 % of it.
    flex::gap(column, 33);
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) flex::gap(column, 16);
        auto* rowWidget = flex::add(column, new QWidget, 68);
        auto* row = flex::line(rowWidget, QBoxLayout::LeftToRight);
        row->setContentsMargins(qRound(sw(indents[r])), 0, qRound(sw(13)), 0);
        for (size_t i = 0; i < rows[r].size(); ++i) {
            if (i > 0) flex::gap(row, kGapFlex);
            const HomeLetterMenuModel& model = rows[r][i];
            auto* key = new LetterKey(model.title);
            flex::add(row, key, keyFlex(model.type));
            keys_ << key;
            // Copied into the lambda, which so does not depend on the model's lifetime.
            const QString title = model.title;
            connect(key, &LetterKey::tapped, this,
                    [title] { ProductRepository::instance().addSearchKeyString(title); });
        }
    }
    flex::gap(column, 18);
}

LetterKey* ProductLetterKeyboard::key(const QString& title) const {
    for (LetterKey* k : keys_)
        if (k->title() == title) return k;
    return nullptr;
}

HomeBottomDashboard::HomeBottomDashboard(QWidget* parent) : QWidget(parent) {
    auto* column = flex::line(this, QBoxLayout::TopToBottom);
    keyboard_ = new ProductLetterKeyboard(this);
    flex::add(column, keyboard_, 1);
}

void HomeBottomDashboard::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::pluBgColor());
}

} // namespace molv
