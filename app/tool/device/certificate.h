// Splitting a PKCS#12 archive into PEM files with the certificate tool, and reading PEM blocks.
#pragma once
#include <QCoroTask>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace molv::certificate {

// Paths of clientKey.pem, clientCert.pem and rootCA.pem; "" in the place of each failed run.
QCoro::Task<QStringList> convertCertificateFileToCertificateSubFile(QString archivePath, QString password);
// Runs the tool once with the password on its standard input; true on exit code 0.
QCoro::Task<bool> convertCertificateFile(QStringList arguments, QString password);

// The first PEM block of the label, begin line through end line; "" (with a toast) when there is none.
QString readCertificateFileData(const QString& path, const QString& label);
QString readClientCertCertificateFileData(const QString& path);
QString readClientKeyCertificateFileData(const QString& path);

// Sends one certificate or key to a printer: the "do" command that names it, then the PEM text as
// byte hex. Answers the device service's reply to the second step (null when none came).
QCoro::Task<nlohmann::ordered_json> writeCertificateFileData(QString handle, QString command, QString pem);

} // namespace molv::certificate
