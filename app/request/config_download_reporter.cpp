/*
 * Keeps one process-wide reporter behind a shared pointer, where a new registration replaces the
 * old one, and passes the default notices on to operator_notices.
 */
#include "app/request/config_download_reporter.h"

#include "app/tool/operator_notices.h"

namespace molv::http_getConfig {

namespace {
std::shared_ptr<ConfigDownloadReporter>& registered() {
    static std::shared_ptr<ConfigDownloadReporter> reporter;
    return reporter;
}
} // namespace

void ConfigDownloadReporter::notice(const QString& text) {
    operator_notices::notice(text);
}

void ConfigDownloadReporter::idle() {
    operator_notices::idle();
}

void setConfigDownloadReporter(std::shared_ptr<ConfigDownloadReporter> reporter) {
    registered() = std::move(reporter);
}

// The pointer carries no ownership: replacing the reporter may destroy the object behind it.
ConfigDownloadReporter* configDownloadReporter() {
    return registered().get();
}

} // namespace molv::http_getConfig
