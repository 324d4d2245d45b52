// The model configuration documents of the update service: their list, the download of every
// document into "configAll" under a progress dialog, the reload or soft restart afterwards, and
// look-ups in the list.
#pragma once
#include "app/models/progress_file.h"
#include "app/request/config_download_reporter.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class QObject;

namespace molv::http_getConfig {

using Json = nlohmann::ordered_json;

// Names of the settings' time-outs.
inline constexpr const char* kListSendTimeout = "configList.send";
inline constexpr const char* kListReceiveTimeout = "configList.receive";
inline constexpr const char* kDocumentConnectTimeout = "configDocument.connect";
inline constexpr const char* kDocumentReceiveTimeout = "configDocument.receive";
inline constexpr const char* kRetryPause = "configDocument.retryPause";
// The whole of one exchange: the receive limit bounds each pause, so a trickle would go on forever.
inline constexpr const char* kListWholeTimeout = "configList.whole";
inline constexpr const char* kDocumentWholeTimeout = "configDocument.whole";
// Names of the size limits ("limits/<name>") of the list and of one document, and their production values.
inline constexpr const char* kListMaxBytes = "configList.reply";
inline constexpr qint64 kDefaultListMaxBytes = qint64{4} * 1024 * 1024;
inline constexpr const char* kDocumentMaxBytes = "configDocument.reply";
inline constexpr qint64 kDefaultDocumentMaxBytes = qint64{16} * 1024 * 1024;

// Downloads every listed document under a progress dialog (from the registered reporter), then restarts (restart true, all
// succeeded), reloads the configuration (restart false) or leaves the dialog to the operator.
// True only when the list came and every document was written.
QCoro::Task<bool> downLoadConfig(QObject* context, bool restart = true);

// The list entries ({qj_name, dll_url} objects); an empty list on any failure.
QCoro::Task<Json> readAllConfigFormWeb();

// Downloads the entries in order, moving the row (if any) after each; true when every one succeeded.
QCoro::Task<bool> setTimerProgress(ProgressFile progressFile, std::shared_ptr<ConfigProgress> row, Json entries);
// The progress after entry `index` of `count` (the last one gives 100).
int progressAfter(int index, int count);

// At most two downloads of the entry.
QCoro::Task<bool> repeatDownIfFalse(Json entry);
// One download into configAll; true only after a complete 200 reply was written.
QCoro::Task<bool> downloadDllFile(Json entry);

// Whether the marker file above the program folder switches the list to the test endpoint.
QCoro::Task<bool> checkIsTest();

// The soft restart: started here, nobody waits for it. It runs at most once per call.
void exitApp(QObject* context);

// The service's names that no local model has, as "[A, B]", or "".
QCoro::Task<QString> compareWithConfig();
QCoro::Task<QString> getConfigHrefByMachineType(QString model);
QCoro::Task<bool> checkServerContainsSpecifiedMachine(QString model);

// The entries ({qj_name, dll_url} objects) of a 200 list reply's body; nothing when it is not a
// list reply.
std::optional<Json> readList(const QByteArray& body);

// Log line of a list reply that came with a status other than 200.
void handelDioResponse(int statusCode, const QByteArray& body);

// Whether a name from the service may become a file name in configAll.
bool isSafeDocumentName(const QString& name);
// The name with control characters escaped, for log lines and notices.
QString printableName(const QString& name);

} // namespace molv::http_getConfig
