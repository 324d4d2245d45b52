/*
 * Stores the label before it signals, so listeners calling text() read the new value.
 */
#include "app/system_setting/port_set/certificate_download_controller.h"

namespace molv {

void CertificateDownloadController::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit textChanged(text_);
}

} // namespace molv
