// What the till searches by and for. Options compare by identity: each published object is new.
#pragma once
#include "app/home/home_enums.h"

#include <QString>
#include <memory>
#include <optional>

namespace molv {

struct ProductSearchOptions {
    HomeProductFilterMode mode = HomeProductFilterMode::plu;
    QString keyword;

    std::shared_ptr<const ProductSearchOptions> copyWith(const std::optional<QString>& newKeyword,
                                                         std::optional<HomeProductFilterMode> newMode) const {
        return std::make_shared<const ProductSearchOptions>(
            ProductSearchOptions{newMode.value_or(mode), newKeyword.value_or(keyword)});
    }
};

using ProductSearchOptionsPtr = std::shared_ptr<const ProductSearchOptions>;

} // namespace molv
