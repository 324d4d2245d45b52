/*
 * Lets a widget find its page's HomeBloc, which the first lookup creates as a child of the
 * provider.
 */
#include "app/home/home_bloc_provider.h"

#include "platform/ui/provider.h"

#include <QWidget>

namespace molv {

HomeBlocProvider::HomeBlocProvider(QWidget* page) : QObject(page) {
    provider::provide(page, this);
}

HomeBlocProvider::~HomeBlocProvider() {
    // Children are deleted after this body, so a bloc that was made still exists here.
    if (bloc_) bloc_->close();
}

HomeBloc* HomeBlocProvider::bloc() {
    if (!bloc_) bloc_ = new HomeBloc(this);
    return bloc_;
}

HomeBloc* HomeBlocProvider::of(const QWidget* widget) {
    HomeBlocProvider* p = provider::of<HomeBlocProvider>(widget);
    return p ? p->bloc() : nullptr;
}

} // namespace molv
