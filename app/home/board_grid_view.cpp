/*
 * Lays out the keys of homeKeyboardComponents() in a proportional grid and turns taps into
 * actions. The constructor wires each face's tapped signal to keyOnTap, which picks the action by
 * the key's concrete type: an event for the page's HomeBloc, a call on the ProductRepository or a
 * scale command. Function keys go on to runFunction, except the peel key, whose action depends on
 * the state. faces_ is filled in key order, so an index means the same key in both lists.
 */
#include "app/home/board_grid_view.h"

#include "app/channel/scale_channel.h"
#include "app/home/flex.h"
#include "app/home/home_bloc_provider.h"
#include "app/home/product_repository.h"
#include "app/tool/log_utils.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"

#include <QLabel>
#include <QVBoxLayout>

namespace molv {

namespace {

// Shares, not pixels: a full row has 4 x 110 + 3 x 17 = 491 parts, so a key takes 110/491 of the
// width, about 22 %.
constexpr int kRowFlex = 90;
constexpr int kKeyFlex = 110;
constexpr int kGapFlex = 17;

QLabel* textLabel(const QString& text, double size, const QColor& color) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    // Qt rejects a pixel size of 0 or less, which a very small screen scale could give after
    // rounding.
    font.setPixelSize(std::max(1, qRound(ssp(size))));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

QWidget* keyContent(const KeyboardComponent& key) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool textInput = dynamic_cast<const KeyboardComponentTextInput*>(&key) != nullptr;
    // Equal stretches above and below keep the text, with or without a subtitle, in the vertical
    // middle.
    column->addStretch(1);
    column->addWidget(textLabel(key.title, key.fontSize, textInput ? Qt::black : Qt::white));
    if (key.subtitle) column->addWidget(textLabel(*key.subtitle, 22, Qt::white));
    column->addStretch(1);
    return content;
}

BoardGridView::BoardGridView(QWidget* parent) : QWidget(parent) {
    auto* rows = flex::line(this, QBoxLayout::TopToBottom);
    const auto& keys = homeKeyboardComponents();
    for (size_t start = 0; start < keys.size(); start += columns) {
        if (start > 0) flex::gap(rows, kGapFlex);
        auto* rowWidget = flex::add(rows, new QWidget, kRowFlex);
        auto* row = flex::line(rowWidget, QBoxLayout::LeftToRight);
        // The second bound ends a short last row: with 30 keys the row from 28 would hold only 28
        // and 29, which would then share the full width.
        for (size_t i = start; i < start + columns && i < keys.size(); ++i) {
            if (i > start) flex::gap(row, kGapFlex);
            const KeyboardComponentPtr& key = keys[i];
            KeyFace* face = key->containerBuild(keyContent(*key));
            flex::add(row, face, kKeyFlex);
            faces_ << face;
            // The lambda keeps its own copy of the pointer, as key refers to an element of the
            // list.
            connect(face, &KeyFace::tapped, this, [this, key] { keyOnTap(*key); });
        }
    }
}

KeyFace* BoardGridView::faceOf(const QString& title) const {
    const auto& keys = homeKeyboardComponents();
    // A title shared by several keys gives the face of the first.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i]->title == title) return faces_.value(int(i));
    return nullptr;
}

void BoardGridView::keyOnTap(const KeyboardComponent& key) {
    HomeBloc* bloc = HomeBlocProvider::of(this);
    // Outside a till page no key does anything, even those that need only the repository.
    if (!bloc) return;
    if (dynamic_cast<const KeyboardComponentAutoPrint*>(&key)) {
        bloc->add(HomeAutoPrintEvent{!bloc->state().autoPrint});
    } else if (dynamic_cast<const KeyboardComponentProductLock*>(&key)) {
        bloc->add(HomeProductLockStatusEvent{!bloc->state().productLocked});
    } else if (dynamic_cast<const KeyboardComponentTextInput*>(&key)) {
        ProductRepository::instance().addSearchKeyString(key.title);
    } else if (const auto* function = dynamic_cast<const KeyboardComponentFunction*>(&key)) {
        // Handled here because the choice needs the page's state, which runFunction does not get.
        if (function->settingType == HomePluSettingType::peel) {
            // Whether to leave tare mode follows the latest reading the page has seen.
            if (bloc->state().weightInfo->isTareMode())
                detach(ScaleChannel::instance().exitTare());
            else
                detach(ScaleChannel::instance().tare());
        } else {
            runFunction(function->settingType);
        }
    } else if (const auto* trade = dynamic_cast<const KeyboardComponentTradeInteractive*>(&key)) {
        bloc->add(HomeInteractModeChangeEvent{trade->interactMode});
    } else if (const auto* filter = dynamic_cast<const KeyboardComponentProductFilter*>(&key)) {
        ProductRepository::instance().setSearchFilterMode(filter->filterMode);
    }
}

void BoardGridView::runFunction(HomePluSettingType type) {
    switch (type) {
    case HomePluSettingType::close:
    case HomePluSettingType::print:
    case HomePluSettingType::peel: break;
    case HomePluSettingType::copy: LogUtils::d(QStringLiteral("复印")); break;
    case HomePluSettingType::paperAlign: LogUtils::d(QStringLiteral("对纸")); break;
    case HomePluSettingType::backspace: ProductRepository::instance().searchKeyBackspace(); break;
    // The answer only reaches the console; a failure reaches the error hook.
    case HomePluSettingType::makeZero: detach(ScaleChannel::instance().zero()); break;
    case HomePluSettingType::back: ProductRepository::instance().clearSearchKey(); break;
    }
}

} // namespace molv
