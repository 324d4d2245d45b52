// The Wi-Fi certificate panel inside the port settings page's Wi-Fi section: the archive and PEM
// file rows, the certificate write and the server setup. A thin view over CertificateDownloadState;
// hidden unless the chosen encryption type is an enterprise one.
#pragma once
#include "app/system_setting/port_set/certificate_download_state.h"

#include <QWidget>
#include <array>

namespace molv {

class InputWidget;
class InsButton;

class CertificateDownload : public QWidget {
    Q_OBJECT
public:
    explicit CertificateDownload(CertificateDownloadState* state, QWidget* parent = nullptr);

    CertificateDownloadState* state() const { return state_; }
    InputWidget* input(CertificateDownloadState::Text which) const { return inputs_[which]; }
    // "..." of the archive and the three PEM rows, "uncompress", the two "write" buttons.
    InsButton* chooseButton(CertificateDownloadState::Text which) const;
    InsButton* uncompressButton() const { return uncompress_; }
    InsButton* writeCertificateButton() const { return writeCertificate_; }
    InsButton* writeServerSetupButton() const { return writeServerSetup_; }

private:
    void redraw();

    CertificateDownloadState* state_;
    std::array<InputWidget*, CertificateDownloadState::textCount> inputs_{};
    std::array<InsButton*, CertificateDownloadState::textCount> choose_{};
    InsButton* uncompress_ = nullptr;
    InsButton* writeCertificate_ = nullptr;
    InsButton* writeServerSetup_ = nullptr;
};

} // namespace molv
