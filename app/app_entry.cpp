// The symbol through which the engine starts the app module.
#include "app/main.h"
#include "platform/engine/app_loader.h"

#include <QWidget>

extern "C" Q_DECL_EXPORT QWidget* molv_app_entry(const QStringList* arguments) {
    return molv::main::main(arguments ? *arguments : QStringList{});
}
