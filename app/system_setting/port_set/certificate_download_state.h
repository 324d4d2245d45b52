// What the Wi-Fi certificate panel does, without its widgets: the archive, PEM and server setup
// texts, splitting the archive, and writing the certificates and the server setup into every
// selected printer. The view (CertificateDownload) draws it and redraws on `changed`.
#pragma once
#include "app/system_setting/port_set/certificate_download_controller.h"
#include "app/widgets/controls/info_item.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <array>

class QWidget;

namespace molv {

class CertificateDownloadState : public QObject {
    Q_OBJECT
public:
    // The texts, in the panel's order.
    enum Text { archivePath, archivePassword, clientKeyPath, clientCertPath, rootCAPath, userName, password, domain };
    static constexpr int textCount = 8;
    // The printer keeps this many bytes of each server setup value.
    static constexpr int serverSetupKeyLength = 32;

    // The panel's own: its data is copied when the batch starts, so no task reads the panel's
    // texts, which the panel may empty while the batch runs.
    struct SinglePrinterTaskParams {
        qint64 id = 0;
        QMap<QString, QString> data;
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
    bool isBusy() const { return busy_; }
    // Where the result dialog opens.
    void setContext(QWidget* context) { context_ = context; }

    QCoro::Task<void> chooseArchive();
    // which: clientKeyPath, clientCertPath or rootCAPath.
    QCoro::Task<void> choosePem(Text which);
    QCoro::Task<void> uncompress();
    QCoro::Task<void> writeCertificate();
    QCoro::Task<void> writeServerSetup();

    static QCoro::Task<SinglePrinterTaskResult> singlePrinterWriteCertificateTask(SinglePrinterTaskParams params);
    static QCoro::Task<SinglePrinterTaskResult> singlePrinterWriteServerSetupTask(SinglePrinterTaskParams params);

signals:
    void changed();

private:
    using Task = QCoro::Task<SinglePrinterTaskResult> (*)(SinglePrinterTaskParams);
    void typeChanged();
    void setBusy(bool busy);
    // Re-opens the selected printers and runs the task for each with the data; the overlay is
    // shown and the panel busy when it starts, and neither is when it ends.
    QCoro::Task<void> runOnPrinters(QMap<QString, QString> data, Task task);
    void showOutcome(const QList<SinglePrinterTaskResult>& results);

    QPointer<CertificateDownloadController> controller_;
    std::array<QString, textCount> texts_;
    bool busy_ = false;
    QPointer<QWidget> context_;
};

} // namespace molv
