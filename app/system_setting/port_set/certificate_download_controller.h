// The chosen Wi-Fi encryption type's label, shared by the port settings page (which sets it) and
// the certificate panel (which listens).
#pragma once
#include <QObject>
#include <QString>

namespace molv {

class CertificateDownloadController : public QObject {
    Q_OBJECT
public:
    explicit CertificateDownloadController(QObject* parent = nullptr) : QObject(parent) {}

    const QString& text() const { return text_; }
    // Tells the listeners only when the text differs.
    void setText(const QString& text);

signals:
    void textChanged(const QString& text);

private:
    QString text_;
};

} // namespace molv
