// Hands the till page's one state component to every part below the page. The component is made
// when the first part looks it up and closed with the provider (the page).
#pragma once
#include "app/home/home_bloc.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace molv {

class HomeBlocProvider : public QObject {
    Q_OBJECT
public:
    // Provided at `page`, which owns the provider.
    explicit HomeBlocProvider(QWidget* page);
    ~HomeBlocProvider() override;

    HomeBloc* bloc();
    // Whether a part has looked the component up yet.
    bool isMade() const { return bloc_ != nullptr; }

    // The component of the page that holds the widget; null outside a till page.
    static HomeBloc* of(const QWidget* widget);

private:
    QPointer<HomeBloc> bloc_;
};

} // namespace molv
