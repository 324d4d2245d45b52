// The finished task that an action returns when it starts no work (one already running, nothing
// chosen): its caller awaits it as it awaits real work.
#pragma once
#include <QCoroTask>

namespace molv {

inline QCoro::Task<void> nothingToDo() {
    co_return;
}

} // namespace molv
