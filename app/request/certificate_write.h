// Sending a certificate or key that app/tool/device/certificate.h read to a printer.
#pragma once
#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

namespace molv::certificate {

// Sends one certificate or key to a printer: the "do" command that names it, then the PEM text as
// byte hex. Answers the device service's reply to the second step (null when none came).
QCoro::Task<nlohmann::ordered_json> writeCertificateFileData(QString handle, QString command, QString pem);

} // namespace molv::certificate
