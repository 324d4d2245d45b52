// What the Wi-Fi certificate panel does, without its widgets: the archive, PEM and server setup
// texts, splitting the archive, and writing the certificates and the server setup into every
// selected printer. The view (CertificateDownload) draws it on `changed`, shows its reports and
// opens the result dialog on `failuresReported`.
#pragma once
#include "app/system_setting/port_set/certificate_download_controller.h"
#include "app/tool/reports.h"
#include "app/widgets/controls/info_item.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <array>
#include <optional>

namespace molv {

class CertificateDownloadState : public QObject {
    Q_OBJECT
public:
    // The texts, in the panel's order.
    enum Text { archivePath, archivePassword, clientKeyPath, clientCertPath, rootCAPath, userName, password, domain };
    static constexpr int textCount = 8;
    // The printer keeps this many bytes of each server setup value.
    static constexpr int serverSetupKeyLength = 32;

    // One printer's certificate write: the blocks are read when the batch starts, so no task reads
    // the panel's texts, which the panel may empty while the batch runs.
    struct CertificateWrite {
        qint64 id = 0;
        QString clientKey;
        QString clientCert;
        QString rootCA;
    };
    // One printer's server setup, copied in the same way.
    struct ServerSetupWrite {
        qint64 id = 0;
        QString userName;
        QString password;
        QString domain;
    };
    // The printer's failed steps; empty when it took every step.
    struct SinglePrinterTaskResult {
        qint64 id = 0;
        QList<InfoItem> failures;
    };

    explicit CertificateDownloadState(CertificateDownloadController* controller, QObject* parent = nullptr);

    // Shown only for the two enterprise types (exact labels).
    static bool showsFor(const QString& encryptionType);
    bool isShown() const;
    const QString& text(Text which) const { return texts_[which]; }
    // A typed change: stored without a redraw.
    void setText(Text which, const QString& value) { texts_[which] = value; }
    // True while one of the actions runs; a press meanwhile does nothing.
    bool isBusy() const { return actions_.isRunning(); }
    const Reports* reports() const { return &reports_; }

    QCoro::Task<void> chooseArchive();
    // which: clientKeyPath, clientCertPath or rootCAPath.
    QCoro::Task<void> choosePem(Text which);
    QCoro::Task<void> uncompress();
    QCoro::Task<void> writeCertificate();
    QCoro::Task<void> writeServerSetup();

    static QCoro::Task<SinglePrinterTaskResult> singlePrinterWriteCertificateTask(CertificateWrite params);
    static QCoro::Task<SinglePrinterTaskResult> singlePrinterWriteServerSetupTask(ServerSetupWrite params);

signals:
    void changed();
    // Some printers did not take every step: their names and failed steps, for the result dialog.
    void failuresReported(const QList<molv::InfoGroupItem>& groups);

private:
    // The batch's results; none when no printer was left to write to.
    using Outcome = std::optional<QList<SinglePrinterTaskResult>>;
    void typeChanged();
    // Starts the action's job: the panel is busy until it ends.
    template <typename T, typename Apply>
    QCoro::Task<void> act(QCoro::Task<T> work, Apply apply);
    // Ends a batch: the busy phase, and the success notice or the failures.
    void showOutcome(const Outcome& outcome);

    QPointer<CertificateDownloadController> controller_;
    std::array<QString, textCount> texts_;
    Reports reports_;
    Jobs actions_;
};

} // namespace molv
