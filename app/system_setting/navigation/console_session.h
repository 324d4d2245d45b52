// The logged-in session as the one owner of the work that outlives a page: the device list's
// connects, closes, refreshes and loads, the downloads with their polls and restarts, and every job
// nested in them. Its end (log-out, or the restart after a configuration download, which reaches it
// from the device link through session_reset) closes the printers, empties the device state and
// drops what that work would still write, in one step.
#pragma once
#include "app/system_setting/device_list/device_list_state.h"
#include "app/system_setting/download/download_session.h"
#include "platform/engine/jobs.h"

namespace molv {

class ConsoleSession {
public:
    // One login at a time, and the device state it writes is process-wide too.
    static ConsoleSession& current();

    DeviceListState& deviceList() { return deviceList_; }
    DownloadSession& downloads() { return downloads_; }
    // The owner of the session's jobs: a job made `Jobs(policy, &ConsoleSession::current().jobs())`
    // writes nothing once the session has ended.
    const Jobs& jobs() const { return jobs_; }

    // Closes every printer the service holds, empties the device state and ends the session's work.
    void end();

private:
    ConsoleSession();
    // What the end does here, after the device link closed and emptied what it holds.
    void endWork();

    Jobs jobs_{Jobs::Policy::EveryResult};
    DeviceListState deviceList_{&jobs_};
    DownloadSession downloads_{&jobs_};
};

} // namespace molv
