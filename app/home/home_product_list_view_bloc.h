// The product area's state component: it follows the search options and starts at page 0.
#pragma once
#include "app/home/product_search_options.h"
#include "platform/core/bloc.h"

#include <optional>

namespace molv {

struct HomeProductListViewState {
    int columns = 2; // fixed layout values of the product area
    int rows = 4;
    QString departmentUUID;
    int pageIndex = 0;
    ProductSearchOptionsPtr searchOptions = std::make_shared<const ProductSearchOptions>();
    QString productChangeUuid;

    bool operator==(const HomeProductListViewState& other) const = default;

    // The page always goes back to 0.
    HomeProductListViewState copyWith(std::optional<QString> departmentUUID_, std::optional<QString> productChangeUuid_,
                                      std::optional<ProductSearchOptionsPtr> searchOptions_) const {
        HomeProductListViewState next = *this;
        next.departmentUUID = departmentUUID_.value_or(departmentUUID);
        next.productChangeUuid = productChangeUuid_.value_or(productChangeUuid);
        next.searchOptions = searchOptions_.value_or(searchOptions);
        next.pageIndex = 0;
        return next;
    }
};

struct HomeProductListViewPageSearchKeywordChangeEvent {
    ProductSearchOptionsPtr searchOptions;
};

class HomeProductListViewBloc : public Bloc<HomeProductListViewState> {
    Q_OBJECT
public:
    explicit HomeProductListViewBloc(QObject* parent = nullptr);
    ~HomeProductListViewBloc() override;
    void close();

private:
    QMetaObject::Connection optionsSubscription_;
};

} // namespace molv
