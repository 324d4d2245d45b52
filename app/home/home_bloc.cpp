/*
 * Turns outside signals into events and events into new states. Scale readings and published
 * search options enter through add, the same way as key taps, and a handler then emits a copy of
 * the state made with its one new value, passing nullopt for the rest.
 */
#include "app/home/home_bloc.h"

#include "app/channel/scale_channel.h"
#include "app/home/product_repository.h"

namespace molv {

HomeBloc::HomeBloc(QObject* parent) : Bloc(HomeState{}, parent) {
    on<HomeProductLockStatusEvent>([this](const HomeProductLockStatusEvent& e) {
        emitState(state().copyWith(e.productLocked, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    });
    on<HomeAutoPrintEvent>([this](const HomeAutoPrintEvent& e) {
        emitState(state().copyWith(std::nullopt, e.autoPrint, std::nullopt, std::nullopt, std::nullopt));
    });
    on<HomeWeightInfoChangeEvent>([this](const HomeWeightInfoChangeEvent& e) {
        emitState(state().copyWith(std::nullopt, std::nullopt, e.weightInfo, std::nullopt, std::nullopt));
    });
    on<HomeProductSearchKeyChangeEvent>([this](const HomeProductSearchKeyChangeEvent& e) {
        emitState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, e.searchOptions));
    });

    // The connections are kept so that close can cut them while this object still lives.
    weightSubscription_ =
        connect(&ScaleChannel::instance(), &ScaleChannel::weightChanged, this,
                [this](WeightInfoPtr reading) { add(HomeWeightInfoChangeEvent{std::move(reading)}); });
    optionsSubscription_ =
        connect(&ProductRepository::instance(), &ProductRepository::optionsChanged, this,
                [this](ProductSearchOptionsPtr options) { add(HomeProductSearchKeyChangeEvent{std::move(options)}); });
}

HomeBloc::~HomeBloc() {
    close();
}

void HomeBloc::close() {
    // The provider closes the bloc before the destructor does so again; the flag makes the second
    // call do nothing.
    if (closed_) return;
    closed_ = true;
    disconnect(optionsSubscription_);
    disconnect(weightSubscription_);
}

} // namespace molv
