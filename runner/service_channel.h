// The runner's side of the service channel "kwd.channel", and the start of the local device service.
#pragma once
#include "platform/engine/method_channel.h"
#include "platform/os/service_control.h"

namespace molv {

inline constexpr const char* kServiceName = "KWD";
inline const QString kServiceChannel = QStringLiteral("kwd.channel");

// Installs the handler of the channel's platform side, replacing an earlier one.
void SetUpServiceChannel();
// "startService" tries to start the service as at launch and answers the integer 1; every other
// method is not implemented.
void HandleServiceChannelCall(const MethodCall& call, MethodReply reply);

// Starts the service on a worker and waits for it at most the start's own bound (5 s), so that one
// start request that hangs in the service manager cannot freeze the caller for longer.
void startServiceBounded(os::ServiceControlFactory makeControl);
// The control that "startService" uses; the system's unless a test sets another.
void setServiceControlFactory(os::ServiceControlFactory makeControl);

} // namespace molv
