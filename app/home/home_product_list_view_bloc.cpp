/*
 * Feeds the options published by the repository into the component as events, whose handler puts
 * them into the state.
 */
#include "app/home/home_product_list_view_bloc.h"

#include "app/home/product_repository.h"

namespace molv {

HomeProductListViewBloc::HomeProductListViewBloc(QObject* parent) : Bloc(HomeProductListViewState{}, parent) {
    on<HomeProductListViewPageSearchKeywordChangeEvent>(
        [this](const HomeProductListViewPageSearchKeywordChangeEvent& e) {
            // std::nullopt keeps the department and the product uuid as they are.
            emitState(state().copyWith(std::nullopt, std::nullopt, e.searchOptions));
        });
    optionsSubscription_ = connect(&ProductRepository::instance(), &ProductRepository::optionsChanged, this,
                                   [this](ProductSearchOptionsPtr options) {
                                       add(HomeProductListViewPageSearchKeywordChangeEvent{std::move(options)});
                                   });
}

HomeProductListViewBloc::~HomeProductListViewBloc() {
    close();
}

void HomeProductListViewBloc::close() {
    // No options arrive after this; the destructor calls it as well, and a second call has no
    // effect.
    disconnect(optionsSubscription_);
}

} // namespace molv
