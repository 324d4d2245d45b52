// The keys of the till's right-hand keyboard: constant models that build their own faces.
#pragma once
#include "app/home/home_enums.h"
#include "app/home/home_state.h"
#include "app/home/key_face.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace molv {

class KeyboardComponent {
public:
    KeyboardComponent(QString title, double fontSize, std::optional<QString> subtitle = std::nullopt)
        : title(std::move(title)), fontSize(fontSize), subtitle(std::move(subtitle)) {}
    virtual ~KeyboardComponent() = default;

    const QString title;
    const double fontSize; // scaled text units
    const std::optional<QString> subtitle;

    // The key's face around its content.
    virtual KeyFace* containerBuild(QWidget* child) const = 0;

protected:
    using RebuildTest = std::function<bool(const HomeState& previous, const HomeState& next)>;
    using SelectionTest = std::function<bool(const HomeState& state)>;
    // A face drawn from the till state of the page that the face is placed in: solid while
    // selected, the gradient otherwise; redrawn whenever the rebuild test holds.
    static KeyFace* containerBuildWithHomeBloc(QWidget* child, RebuildTest rebuild, SelectionTest selected);
};

class KeyboardComponentAutoPrint : public KeyboardComponent {
public:
    using KeyboardComponent::KeyboardComponent;
    KeyFace* containerBuild(QWidget* child) const override;
};

class KeyboardComponentProductLock : public KeyboardComponent {
public:
    using KeyboardComponent::KeyboardComponent;
    KeyFace* containerBuild(QWidget* child) const override;
};

class KeyboardComponentTextInput : public KeyboardComponent {
public:
    using KeyboardComponent::KeyboardComponent;
    KeyFace* containerBuild(QWidget* child) const override;
};

class KeyboardComponentFunction : public KeyboardComponent {
public:
    KeyboardComponentFunction(QString title, double fontSize, HomePluSettingType settingType)
        : KeyboardComponent(std::move(title), fontSize), settingType(settingType) {}
    const HomePluSettingType settingType;
    KeyFace* containerBuild(QWidget* child) const override;
};

class KeyboardComponentTradeInteractive : public KeyboardComponent {
public:
    KeyboardComponentTradeInteractive(QString title, double fontSize, HomeInteractMode interactMode)
        : KeyboardComponent(std::move(title), fontSize), interactMode(interactMode) {}
    const HomeInteractMode interactMode;
    KeyFace* containerBuild(QWidget* child) const override;
};

class KeyboardComponentProductFilter : public KeyboardComponent {
public:
    KeyboardComponentProductFilter(QString title, double fontSize, HomeProductFilterMode filterMode,
                                   std::optional<QString> subtitle = std::nullopt)
        : KeyboardComponent(std::move(title), fontSize, std::move(subtitle)), filterMode(filterMode) {}
    const HomeProductFilterMode filterMode;
    KeyFace* containerBuild(QWidget* child) const override;
};

using KeyboardComponentPtr = std::shared_ptr<const KeyboardComponent>;

// The 28 keys, row by row (7 rows of 4).
const std::vector<KeyboardComponentPtr>& homeKeyboardComponents();

// One key of the letter keyboard.
struct HomeLetterMenuModel {
    QString title;
    HomeLetterMenuType type;
};

// The letter keyboard's three rows.
const std::vector<std::vector<HomeLetterMenuModel>>& homeLetterMenuRows();

} // namespace molv
