#include "app/system_setting/navigation/log_out.h"

#include "app/orm/creat_prisma.h"
#include "app/system_setting/navigation/console_session.h"
#include "app/widgets/constant.h"
#include "app/widgets/toast.h"
#include "platform/engine/detach.h"
#include "platform/ui/navigator.h"

#include <QPointer>

namespace molv::log_out {

void logOut(QWidget* context) {
    ConsoleSession::current().end();
    QPointer<Navigator> nav = context ? Navigator::of(context) : nullptr;
    if (!nav) nav = Constant::globalNavKey().currentState();
    // Replaced, not pushed: no shell of the ended session stays below the login listening to counts.
    if (nav) nav->replaceStack({QStringLiteral("login")});
    showToast(QStringLiteral("退出成功"));
    detach(creat_prisma::disconnectFromDatabase());
}

} // namespace molv::log_out
