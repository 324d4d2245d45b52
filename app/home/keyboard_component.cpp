/*
 * Makes the faces of the till's keys and holds the fixed lists of function keys and letter keys. A
 * key's containerBuild wraps a content widget in a face, either with a fixed colour or with one
 * that follows the till state. A state face is made without a parent and binds itself when it is
 * put into the page. The two tests passed along decide when it is redrawn and when it shows as
 * selected.
 */
#include "app/home/keyboard_component.h"

#include "app/home/follow_state.h"
#include "app/home/home_bloc_provider.h"

#include <QEvent>
#include <QPointer>

namespace molv {

namespace {

// Binds itself to the till state once it has been placed below the till page.
class BlocKeyFace : public KeyFace {
public:
    BlocKeyFace(QWidget* child, std::function<bool(const HomeState&, const HomeState&)> rebuild,
                std::function<bool(const HomeState&)> selected)
        : KeyFace(child, Fill::Gradient), rebuild_(std::move(rebuild)), selected_(std::move(selected)) {}

protected:
    bool event(QEvent* e) override {
        // The constructor is too early for the look-up, as the face has no parent there. If the
        // look-up fails, bound_ stays false and the next change of parent tries again; once bound,
        // later moves do not subscribe a second time.
        if (e->type() == QEvent::ParentChange && !bound_) bind();
        return KeyFace::event(e);
    }

private:
    void bind() {
        HomeBloc* bloc = HomeBlocProvider::of(this);
        if (!bloc) return;
        bound_ = true;
        // Shows the present state at once, so a key whose value is already on appears selected
        // before the first change.
        showState(bloc->state());
        followState<HomeState>(bloc, this, rebuild_, [this](const HomeState& s) { showState(s); });
    }
    void showState(const HomeState& s) {
        // The first showing counts too, so rebuilds() is 1 right after binding, and it goes up
        // even when the fill stays the same.
        countRebuild();
        setFill(selected_(s) ? Fill::Selected : Fill::Gradient);
    }

    std::function<bool(const HomeState&, const HomeState&)> rebuild_;
    std::function<bool(const HomeState&)> selected_;
    bool bound_ = false;
};

} // namespace

KeyFace* KeyboardComponent::containerBuildWithHomeBloc(QWidget* child, RebuildTest rebuild, SelectionTest selected) {
    return new BlocKeyFace(child, std::move(rebuild), std::move(selected));
}

KeyFace* KeyboardComponentTextInput::containerBuild(QWidget* child) const {
    return new KeyFace(child, KeyFace::Fill::White);
}

KeyFace* KeyboardComponentFunction::containerBuild(QWidget* child) const {
    return new KeyFace(child, KeyFace::Fill::Theme);
}

// The selection follows the mode in the search options, not the state's own filterMode, which
// copyWith leaves at plu. Going from plu to price redraws both filter keys and moves the selection
// from one to the other.
KeyFace* KeyboardComponentProductFilter::containerBuild(QWidget* child) const {
    // Copied so that the test does not refer to this component, which the face may outlive.
    const HomeProductFilterMode mode = filterMode;
    return containerBuildWithHomeBloc(
        child, [](const HomeState& a, const HomeState& b) { return a.searchOptions->mode != b.searchOptions->mode; },
        [mode](const HomeState& s) { return s.searchOptions->mode == mode; });
}

KeyFace* KeyboardComponentTradeInteractive::containerBuild(QWidget* child) const {
    // No trade key carries `normal`, the only mode the state can hold, so none is ever selected.
    const HomeInteractMode mode = interactMode;
    // The first test turns down every change, so the fill is chosen once, at binding, and
    // rebuilds() stays at 1.
    return containerBuildWithHomeBloc(
        child, [](const HomeState&, const HomeState&) { return false; },
        [mode](const HomeState&) { return mode == HomeInteractMode::normal; });
}

// Only a change of the lock redraws this key; a new weight reading, for instance, leaves it alone.
KeyFace* KeyboardComponentProductLock::containerBuild(QWidget* child) const {
    return containerBuildWithHomeBloc(
        child, [](const HomeState& a, const HomeState& b) { return a.productLocked != b.productLocked; },
        [](const HomeState& s) { return s.productLocked; });
}

KeyFace* KeyboardComponentAutoPrint::containerBuild(QWidget* child) const {
    return containerBuildWithHomeBloc(
        child, [](const HomeState& a, const HomeState& b) { return a.autoPrint != b.autoPrint; },
        [](const HomeState& s) { return s.autoPrint; });
}

// Built on the first call and shared by later ones. Of the 28 keys, positions 12 to 15, counted
// from 0, are 7, 8, 9 and backspace; a key added in front shifts all that follow.
const std::vector<KeyboardComponentPtr>& homeKeyboardComponents() {
    using T = HomePluSettingType;
    using I = HomeInteractMode;
    static const std::vector<KeyboardComponentPtr> keys = [] {
        // The titles are narrow literals with Chinese text, so they need fromUtf8; fromLatin1
        // would break each character into several.
        auto fn = [](const char* title, double size, T type) {
            return std::make_shared<const KeyboardComponentFunction>(QString::fromUtf8(title), size, type);
        };
        auto trade = [](const char* title, I mode) {
            return std::make_shared<const KeyboardComponentTradeInteractive>(QString::fromUtf8(title), 26, mode);
        };
        auto digit = [](const char* title) {
            return std::make_shared<const KeyboardComponentTextInput>(QString::fromUtf8(title), 43.8);
        };
        return std::vector<KeyboardComponentPtr>{
            trade("多品\n一码", I::multiProduct),
            trade("临时\n变价", I::priceEditOnce),
            trade("单价\n折扣", I::priceDiscount),
            fn("关机", 28, T::close),
            fn("复印", 28, T::copy),
            trade("永久\n变价", I::priceEdit),
            trade("总价\n折扣", I::tradeDiscount),
            std::make_shared<const KeyboardComponentProductFilter>(
                QStringLiteral("密码"), 26, HomeProductFilterMode::price, QStringLiteral("单价搜索")),
            std::make_shared<const KeyboardComponentProductFilter>(QStringLiteral("单品\nPLU"), 26,
                                                                   HomeProductFilterMode::plu),
            std::make_shared<const KeyboardComponentProductLock>(QStringLiteral("单品"), 26, QStringLiteral("未锁定")),
            std::make_shared<const KeyboardComponentAutoPrint>(QStringLiteral("当前"), 26, QStringLiteral("自动打印")),
            fn("对纸", 28, T::paperAlign),
            digit("7"),
            digit("8"),
            digit("9"),
            fn("退格", 28, T::backspace),
            digit("4"),
            digit("5"),
            digit("6"),
            fn("去皮", 28, T::peel),
            digit("1"),
            digit("2"),
            digit("3"),
            fn("归零", 28, T::makeZero),
            digit("0"),
            digit("00"),
            fn("←", 28, T::back),
            fn("确定\n打印", 26, T::print)};
    }();
    return keys;
}

const std::vector<std::vector<HomeLetterMenuModel>>& homeLetterMenuRows() {
    static const std::vector<std::vector<HomeLetterMenuModel>> rows = [] {
        // Takes only a to z: 'q' - 'a' is 16 and gives letterQ, whereas the character after 'z'
        // would land on back. The title keeps the lower-case letter.
        auto letters = [](const char* chars) {
            std::vector<HomeLetterMenuModel> row;
            for (const char* c = chars; *c; ++c)
                row.push_back(
                    {QString(QLatin1Char(*c)),
                     static_cast<HomeLetterMenuType>(static_cast<int>(HomeLetterMenuType::letterA) + (*c - 'a'))});
            return row;
        };
        // The last row gets an extra key at each end: 1 + 7 + 1 makes 9 keys, below rows of 10 and
        // 9.
        std::vector<HomeLetterMenuModel> last{{QStringLiteral("↓"), HomeLetterMenuType::hideKeyboard}};
        for (const HomeLetterMenuModel& m : letters("zxcvbnm")) last.push_back(m);
        last.push_back({QStringLiteral("←"), HomeLetterMenuType::back});
        return std::vector<std::vector<HomeLetterMenuModel>>{letters("qwertyuiop"), letters("asdfghjkl"), last};
    }();
    return rows;
}

} // namespace molv
