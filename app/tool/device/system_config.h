// The system configuration (the merged model configuration in use) and the current model
// configuration (the entry of the connected model), with one getter per section. UI thread only.
#pragma once
#include "app/models/item.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class QObject;

namespace molv {
class ModelDocuments;
}

namespace molv::system_config {

// Start-up: the system configuration from DataConverter::jsonData. A document that cannot be read
// is named on the console, in the log and by loadProblem(), and the console starts with an empty
// ModelList.
void initSystemConfig();
// The same, with the documents read on a worker so that start-up need not wait for them: every
// reader below but loadProblem() that asks before they are read waits for the worker.
void initSystemConfigInBackground();
// Runs `done` once no start-up read is pending (at once when none is), if `context` still lives.
void whenLoaded(QObject* context, std::function<void()> done);
// After a download: from DataConverter::jsonDataRestart. A document that cannot be read is logged
// and the previous configuration stays in use. The current model configuration is kept either way.
void initSystemConfigRestart();

// Selects the current model configuration: the ModelList entry whose ModelName equals (case
// included) the model of the first printer of `batchIdsList`, looked up in `printerAllList`.
// An empty batch gives a notice and keeps the current one; no match (or no row for the id) sets none.
void getBatchPrinterConfig(const QList<qint64>& batchIdsList, const QList<Item>& printerAllList);

// Each answers its section of the current model configuration, or the empty object.
nlohmann::ordered_json getBasicConfig(); // BasicSettingConfig
nlohmann::ordered_json getPortConfig(); // ConnectSettingConfig
nlohmann::ordered_json getFunctionConfig(); // FunctionParam
nlohmann::ordered_json getPrinterInfoConfig(); // PrinterInfoConfig (also printed to the console)
nlohmann::ordered_json getUpdateConfig(); // UpdateParam
nlohmann::ordered_json getFileConfig(); // FileParam
nlohmann::ordered_json getFileParamConfig(); // FileParam

// The system configuration, indexed by model name (nullptr before start-up sets it).
std::shared_ptr<const ModelDocuments> systemModels();
// The whole of it (every entry parsed), or none.
std::optional<nlohmann::ordered_json> systemConfig();
const std::optional<nlohmann::ordered_json>& currentModelConfig();
// Why the start-up loaded no model configuration, until a later load succeeds; none while the
// start-up read is pending.
std::optional<QString> loadProblem();
// Both back to none (tests).
void resetForTests();

} // namespace molv::system_config
