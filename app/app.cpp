#include "app/app.h"

#include <QLabel>
#include <QVBoxLayout>

namespace molv {

App::App(QWidget* parent) : QWidget(parent), route_(QStringLiteral("login")) {
    setObjectName(QStringLiteral("appRoot"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(route_, this);
    label->setObjectName(QStringLiteral("routeName"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

} // namespace molv
