// Splitting a PKCS#12 archive into PEM files with the certificate tool, and reading PEM blocks;
// sending them to a printer is app/request/certificate_write.h.
#pragma once
#include <QCoroTask>
#include <QStringList>

namespace molv::certificate {

// Paths of clientKey.pem, clientCert.pem and rootCA.pem; "" in the place of each failed run.
QCoro::Task<QStringList> convertCertificateFileToCertificateSubFile(QString archivePath, QString password);
// Runs the tool once with the password on its standard input; true on exit code 0.
QCoro::Task<bool> convertCertificateFile(QStringList arguments, QString password);

// The first PEM block of the label, begin line through end line; "" (with a notice) when there is none.
QString readCertificateFileData(const QString& path, const QString& label);
QString readClientCertCertificateFileData(const QString& path);
QString readClientKeyCertificateFileData(const QString& path);

} // namespace molv::certificate
