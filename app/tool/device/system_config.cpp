/*
 * Keeps three pieces of state for the process: the loaded model documents, a copy of the entry
 * chosen for the connected printer, and the text of the last start-up failure. A load fills the
 * first, getBatchPrinterConfig() picks the second out of it, and the section getters read that
 * copy alone. With a background start, a pending flag marks that the documents are still to be
 * taken over; settle() does so once, either from the preload callback or earlier from a reader
 * that cannot wait. The state has no lock, so everything here belongs on one thread.
 */
#include "app/tool/device/system_config.h"

#include "app/tool/console.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents.h"
#include "app/tool/log_utils.h"
#include "app/tool/operator_notices.h"

#include <QCoreApplication>
#include <QObject>

namespace molv::system_config {
namespace {

using Json = nlohmann::ordered_json;

// Shared ownership lets a caller of systemModels() go on using the documents it holds after a
// reload has replaced them here.
std::shared_ptr<const ModelDocuments>& systemState() {
    static std::shared_ptr<const ModelDocuments> value;
    return value;
}
std::optional<Json>& currentState() {
    static std::optional<Json> value;
    return value;
}
std::optional<QString>& loadProblemState() {
    static std::optional<QString> value;
    return value;
}

bool& startupReadPending() {
    static bool value = false;
    return value;
}
// Tells whoever waits for the start-up read that it is there.
class StartupRead : public QObject {
    Q_OBJECT
public:
    static StartupRead& instance() {
        // Never deleted: it may be asked until the process ends.
        static auto* read = new StartupRead;
        return *read;
    }
signals:
    void loaded();
};

// Takes the start-up read once it is there (or waits for it), and tells whoever waits.
void settle() {
    if (!startupReadPending()) return;
    // Cleared before the load, so whichever of the preload callback and an early reader comes
    // second returns at once, and `loaded` is emitted once for the read.
    startupReadPending() = false;
    initSystemConfig();
    emit StartupRead::instance().loaded();
}

// The answer is a copy, and a missing selection, a missing section and a section of another type
// all come out as the same empty object.
Json section(const char* name) {
    const auto& current = currentState();
    if (!current || !current->is_object()) return Json::object();
    const auto it = current->find(name);
    // Readers index the section as an object; anything else reads as absent.
    return it == current->end() || !it->is_object() ? Json::object() : *it;
}

void noMatch() {
    currentState().reset();
    operator_notices::notice(QStringLiteral("获取当前连接打印机配置失败！"));
}

} // namespace

void initSystemConfig() {
    try {
        systemState() = DataConverter::instance().models();
        loadProblemState().reset();
    } catch (const std::exception& e) {
        // The error names the document that could not be read.
        const QString problem =
            QStringLiteral("initSystemConfig: model configuration not loaded, starting without models: ") +
            QString::fromUtf8(e.what());
        console::print(problem);
        LogUtils::d(problem);
        loadProblemState() = problem;
        // The empty list goes into the converter's cache as well, so that this state and the
        // converter agree on having no models.
        DataConverter::instance().setCache({{"ModelList", Json::array()}});
        systemState() = DataConverter::instance().cache();
    }
}

void initSystemConfigInBackground() {
    // Set before the preload starts, because settle() does nothing while the flag is false.
    startupReadPending() = true;
    DataConverter::instance().preload(QCoreApplication::instance(), &settle);
}

void whenLoaded(QObject* context, std::function<void()> done) {
    if (!startupReadPending()) {
        done();
        return;
    }
    // The connection ends after one call, and Qt drops it if `context` is destroyed first. By the
    // time the signal comes, settle() has finished the load, so `done` can read the result.
    QObject::connect(&StartupRead::instance(), &StartupRead::loaded, context, std::move(done),
                     Qt::SingleShotConnection);
}

void initSystemConfigRestart() {
    try {
        // When modelsRestart() throws, the assignment does not happen, which is what keeps the
        // previous documents in use.
        systemState() = DataConverter::instance().modelsRestart();
        loadProblemState().reset();
    } catch (const std::exception& e) {
        LogUtils::d(
            QStringLiteral("initSystemConfigRestart: model configuration not reloaded, keeping the previous one: ") +
            QString::fromUtf8(e.what()));
    }
}

// Only the first id counts: for the batch {7, 9} the model of printer 7 decides, whatever model 9
// has.
void getBatchPrinterConfig(const QList<qint64>& batchIdsList, const QList<Item>& printerAllList) {
    if (batchIdsList.isEmpty()) {
        operator_notices::notice(QStringLiteral("已连接的打印机列表为空"));
        return;
    }
    settle();
    std::string model;
    try {
        model = getPrinterInfoById(batchIdsList.first(), printerAllList).deviceRecord.model.toStdString();
    } catch (const PrinterLookupError& e) {
        // Keeping the previous model's configuration would show and write another model's keys.
        LogUtils::d(QStringLiteral("getBatchPrinterConfig: ") + QString::fromUtf8(e.what()));
        noMatch();
        return;
    }
    if (const auto& config = systemState()) {
        if (const Json* entry = config->find(model)) {
            // A copy, so a later initSystemConfigRestart() does not change the selection; the new
            // documents take effect at the next call of this function.
            currentState() = *entry;
            return;
        }
    }
    noMatch();
}

// This getter and those below do not call settle(): they depend on the selection, which
// getBatchPrinterConfig() makes after settling.
Json getBasicConfig() {
    return section("BasicSettingConfig");
}
Json getPortConfig() {
    return section("ConnectSettingConfig");
}
Json getFunctionConfig() {
    return section("FunctionParam");
}
Json getUpdateConfig() {
    return section("UpdateParam");
}
Json getFileConfig() {
    return section("FileParam");
}
Json getFileParamConfig() {
    return section("FileParam");
}

Json getPrinterInfoConfig() {
    Json value = section("PrinterInfoConfig");
    console::print(QStringLiteral("getPrinterInfoConfig: ") + QString::fromStdString(value.dump()));
    return value;
}

std::shared_ptr<const ModelDocuments> systemModels() {
    settle();
    return systemState();
}
std::optional<Json> systemConfig() {
    settle();
    if (!systemState()) return std::nullopt;
    return systemState()->merged();
}
const std::optional<Json>& currentModelConfig() {
    return currentState();
}

// Does not settle, so asking does not force a wait for the worker.
std::optional<QString> loadProblem() {
    return loadProblemState();
}

void resetForTests() {
    startupReadPending() = false;
    // Drops the callbacks still waiting in whenLoaded(), so that they do not run in a later test.
    QObject::disconnect(&StartupRead::instance(), &StartupRead::loaded, nullptr, nullptr);
    systemState().reset();
    currentState().reset();
    loadProblemState().reset();
}

} // namespace molv::system_config

#include "system_config.moc"
