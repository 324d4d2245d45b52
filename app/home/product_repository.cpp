/*
 * Keeps the current search options as one immutable object and replaces it whole on every edit.
 * Edits pass through publish, which swaps the pointer at once and signals later, so options() is
 * already new before listeners hear of it.
 */
#include "app/home/product_repository.h"

namespace molv {

ProductRepository& ProductRepository::instance() {
    static ProductRepository* repository = new ProductRepository; // lives until the process ends
    return *repository;
}

ProductRepository::ProductRepository() : options_(std::make_shared<const ProductSearchOptions>()) {}

void ProductRepository::addSearchKeyString(const QString& text) {
    publish(options_->copyWith(options_->keyword + text, std::nullopt));
}

void ProductRepository::searchKeyBackspace() {
    if (options_->keyword.isEmpty()) return;
    QString keyword = options_->keyword;
    // One character as the operator sees it: a surrogate pair goes as a whole.
    const qsizetype cut =
        keyword.size() >= 2 && keyword.back().isLowSurrogate() && keyword.at(keyword.size() - 2).isHighSurrogate() ? 2
                                                                                                                   : 1;
    // A keyword of "a" plus one emoji has size 3: cut is 2 and "a" remains.
    keyword.chop(cut);
    publish(options_->copyWith(keyword, std::nullopt));
}

void ProductRepository::clearSearchKey() {
    if (options_->keyword.isEmpty()) return;
    // An empty QString still counts as a value here; nullopt would keep the old keyword.
    publish(options_->copyWith(QString(), std::nullopt));
}

void ProductRepository::setSearchFilterMode(HomeProductFilterMode mode) {
    if (mode == options_->mode) return;
    publish(options_->copyWith(std::nullopt, mode));
}

void ProductRepository::resetForTests() {
    options_ = std::make_shared<const ProductSearchOptions>();
}

void ProductRepository::publish(const ProductSearchOptionsPtr& next) {
    options_ = next;
    // The lambda holds its own pointer, so two quick changes arrive as two distinct objects.
    QMetaObject::invokeMethod(
        this, [this, next] { emit optionsChanged(next); }, Qt::QueuedConnection);
}

} // namespace molv
