// The model configuration documents of "configAll": each read (Base64, UTF-8, JSON), the merge in
// file-name order, and the selection of a model's configuration with its section getters.
// Input: documents separated by lines "%%"; each is Base64-encoded by the harness, so the fuzzer
// works on the JSON, unless it starts with "=", which is written as it stands (the Base64 layer).
// Each JSON piece is also read by the loading's quick scan and by the parser's pass, which must agree,
// and checked as a downloaded document is; the selected model's entries are read as a printer's are.
#include "app/models/item.h"
#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents.h"
#include "app/tool/device/model_documents_scan.h"
#include "app/tool/device/system_config.h"
#include "fuzz/fuzz_support.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

namespace {

// The quick scan either leaves a document to the parser or finds what the parser finds.
void compareScans(std::string_view text) {
    using namespace molv::model_scan;
    const auto quick = quickScan(text.data(), text.data() + text.size(), 0);
    if (!quick) return;
    std::string error;
    const auto parsed = parserScan(text.data(), text.data() + text.size(), 0, error);
    if (!parsed || quick->rootIsObject != parsed->rootIsObject || quick->badEntry != parsed->badEntry ||
        quick->entries.size() != parsed->entries.size())
        std::abort();
    for (std::size_t i = 0; i < quick->entries.size(); ++i) {
        const auto& a = quick->entries[i];
        const auto& b = parsed->entries[i];
        if (a.begin != b.begin || a.end != b.end || a.name != b.name || a.nameIsStructured != b.nameIsStructured ||
            (a.name && a.name->type() != b.name->type()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    QDir folder(fuzz::programDir() + QStringLiteral("/configAll"));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    int n = 0;
    for (const std::string_view piece : fuzz::splitPieces(input)) {
        QByteArray bytes(piece.data(), qsizetype(piece.size()));
        if (bytes.startsWith('=')) {
            bytes.remove(0, 1);
        } else {
            compareScans(piece);
            bytes = bytes.toBase64();
        }
        // The check of a downloaded document, which must refuse what the load below would refuse.
        try {
            ModelDocuments::check(QStringLiteral("piece.dll"), bytes);
        } catch (const ConfigDocumentError&) {
        }
        QFile file(folder.filePath(QStringLiteral("%1.dll").arg(n++, 2, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 0;
    }

    nlohmann::ordered_json merged;
    try {
        merged = DataConverter::processDllFiles(folder.path());
    } catch (const ConfigDocumentError&) {
        return 0;
    }
    DataConverter::instance().setCache(merged);
    system_config::resetForTests();
    system_config::initSystemConfig();

    // The first model's entry becomes the current configuration, as when its printer is connected.
    Item printer;
    printer.deviceRecord.id = 1;
    const auto list = merged.find("ModelList");
    if (list != merged.end() && list->is_array() && !list->empty() && (*list)[0].is_object()) {
        const auto name = (*list)[0].find("ModelName");
        if (name != (*list)[0].end() && name->is_string())
            printer.deviceRecord.model = QString::fromStdString(name->get<std::string>());
    }
    system_config::getBatchPrinterConfig({1}, {printer});
    if (const auto models = system_config::systemModels())
        (void)models->entriesNamed(printer.deviceRecord.model.toStdString());
    (void)system_config::getBasicConfig();
    (void)system_config::getPortConfig();
    (void)system_config::getFunctionConfig();
    (void)system_config::getPrinterInfoConfig();
    (void)system_config::getUpdateConfig();
    (void)system_config::getFileConfig();
    (void)system_config::getFileParamConfig();
    return 0;
}
