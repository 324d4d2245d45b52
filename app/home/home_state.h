// The till's state: what the page's parts rebuild from. Readings and search options compare by
// identity, so every new reading or published options object makes a new state.
#pragma once
#include "app/home/home_enums.h"
#include "app/home/product_search_options.h"
#include "app/models/weight_info.h"

#include <optional>

namespace molv {

struct HomeState {
    HomeProductFilterMode filterMode = HomeProductFilterMode::plu;
    bool productLocked = false;
    bool autoPrint = false;
    HomeInteractMode interactMode = HomeInteractMode::normal;
    WeightInfoPtr weightInfo = std::make_shared<const WeightInfo>();
    QString productUUID;
    ProductSearchOptionsPtr searchOptions = std::make_shared<const ProductSearchOptions>();

    bool operator==(const HomeState& other) const = default;

    // filterMode and interactMode are always plu and normal.
    HomeState copyWith(std::optional<bool> productLocked_, std::optional<bool> autoPrint_,
                       const std::optional<WeightInfoPtr>& weightInfo_, const std::optional<QString>& productUUID_,
                       const std::optional<ProductSearchOptionsPtr>& searchOptions_) const {
        HomeState next;
        next.productLocked = productLocked_.value_or(productLocked);
        next.autoPrint = autoPrint_.value_or(autoPrint);
        next.weightInfo = weightInfo_.value_or(weightInfo);
        next.productUUID = productUUID_.value_or(productUUID);
        next.searchOptions = searchOptions_.value_or(searchOptions);
        return next;
    }
};

struct HomeProductLockStatusEvent {
    bool productLocked;
};
struct HomeAutoPrintEvent {
    bool autoPrint;
};
struct HomeWeightInfoChangeEvent {
    WeightInfoPtr weightInfo;
};
struct HomeProductSearchKeyChangeEvent {
    ProductSearchOptionsPtr searchOptions;
};
struct HomeInteractModeChangeEvent {
    HomeInteractMode interactMode;
};

} // namespace molv
