#include "app/request/config_download_reporter.h"

namespace molv::http_getConfig {

namespace {
std::shared_ptr<ConfigDownloadReporter>& registered() {
    static std::shared_ptr<ConfigDownloadReporter> reporter;
    return reporter;
}
} // namespace

void setConfigDownloadReporter(std::shared_ptr<ConfigDownloadReporter> reporter) {
    registered() = std::move(reporter);
}

ConfigDownloadReporter* configDownloadReporter() {
    return registered().get();
}

} // namespace molv::http_getConfig
