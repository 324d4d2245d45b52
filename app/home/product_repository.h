// The process-wide search options of the till: the keyword typed on its keyboards and the search
// mode. They outlive the till page; every change is published to all listeners.
#pragma once
#include "app/home/product_search_options.h"

#include <QObject>

namespace molv {

class ProductRepository : public QObject {
    Q_OBJECT
public:
    static ProductRepository& instance();

    ProductSearchOptionsPtr options() const { return options_; }

    void addSearchKeyString(const QString& text);
    // Drops the keyword's last character; an empty keyword publishes nothing.
    void searchKeyBackspace();
    // An empty keyword publishes nothing.
    void clearSearchKey();
    // The current mode publishes nothing.
    void setSearchFilterMode(HomeProductFilterMode mode);

    // Back to plu and an empty keyword, unpublished (tests).
    void resetForTests();

signals:
    // Delivered from the event loop after the change, in the order of the changes.
    void optionsChanged(molv::ProductSearchOptionsPtr options);

private:
    ProductRepository();
    void publish(const ProductSearchOptionsPtr& next);

    ProductSearchOptionsPtr options_;
};

} // namespace molv
