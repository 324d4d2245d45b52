// Merge time of 200 model configuration documents, each the size of a full label model entry: the
// load with the one model the settings shell asks for, and the whole merged tree.
#include "app/tool/device/data_converter.h"
#include "app/tool/device/model_documents.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using Json = nlohmann::ordered_json;

// A model entry shaped like the shipped label model: 40 form records with labels in seven languages,
// every third one a drop-down of four choices.
Json modelEntry(int n) {
    Json records = Json::array();
    for (int i = 0; i < 40; ++i) {
        Json labels = Json::array();
        for (int lang = 1; lang <= 7; ++lang)
            labels.push_back({{"LanguageType", lang}, {"LanguageText", "Parameter " + std::to_string(i)}});
        Json choices = Json::array();
        for (int c = 0; i % 3 == 0 && c < 4; ++c)
            choices.push_back(
                {{"HashName", "Choice"}, {"HashValue", std::to_string(c)}, {"ShowOrder", c}, {"LanguageList", labels}});
        records.push_back({{"GUID", "p" + std::to_string(i)},
                           {"ParamName", "Parameter"},
                           {"LanguageList", labels},
                           {"ParamTip", {{"TipName", ""}, {"LanguageList", Json::array()}}},
                           {"InputType", 2},
                           {"IsEnable", true},
                           {"IsAllowNull", false},
                           {"IsReadOnly", false},
                           {"ShowOrder", i},
                           {"BindParamGUID", ""},
                           {"ParamBindList", Json::array()},
                           {"HashList", choices},
                           {"FunctionType", 1},
                           {"KeyID", 100 + i},
                           {"KeyLength", 1},
                           {"KeyType", 102},
                           {"ValID", ""},
                           {"KeyScalerType", 0},
                           {"KeyScalerParam", 0},
                           {"KeyEncode", ""},
                           {"GetDPIType", 0},
                           {"RangeType", 0},
                           {"FollowUp", ""}});
    }
    return {{"ModelName", "MODEL-" + std::to_string(n)},
            {"BasicSettingConfig", {{"IsEnable", true}, {"BasicSettingList", records}}}};
}

// Writes `documents` documents to `dir`; the Base64 megabytes written, or -1.
double writeDocuments(const QTemporaryDir& dir, int documents) {
    qint64 bytes = 0;
    for (int i = 0; i < documents; ++i) {
        QFile file(dir.filePath(QStringLiteral("model_%1.dll").arg(i, 3, 10, QLatin1Char('0'))));
        const QByteArray text =
            QByteArray::fromStdString(Json{{"ModelList", Json::array({modelEntry(i)})}}.dump()).toBase64();
        bytes += text.size();
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return -1;
    }
    return static_cast<double>(bytes) / 1e6;
}

// What start-up and the settings shell do: load the documents and take one model's entry.
void BM_MergeModelDocuments(benchmark::State& state) {
    QTemporaryDir dir;
    const int documents = static_cast<int>(state.range(0));
    const double megabytes = writeDocuments(dir, documents);
    if (megabytes < 0) {
        state.SkipWithError("cannot write the documents");
        return;
    }
    const std::string asked = "MODEL-" + std::to_string(documents / 2);
    for (auto _ : state) {
        const molv::ModelDocuments models = molv::ModelDocuments::load(dir.path());
        const Json* entry = models.find(asked);
        if (models.size() != static_cast<size_t>(documents) || !entry) state.SkipWithError("wrong merge");
        benchmark::DoNotOptimize(entry);
    }
    state.counters["documents"] = documents;
    state.counters["MB_per_merge"] = megabytes;
}
BENCHMARK(BM_MergeModelDocuments)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole merged tree, every entry parsed (the readers that still take the merged object).
void BM_MergeModelDocumentsWhole(benchmark::State& state) {
    QTemporaryDir dir;
    const int documents = static_cast<int>(state.range(0));
    if (writeDocuments(dir, documents) < 0) {
        state.SkipWithError("cannot write the documents");
        return;
    }
    for (auto _ : state) {
        const Json merged = molv::DataConverter::processDllFiles(dir.path());
        if (merged.at("ModelList").size() != static_cast<size_t>(documents)) state.SkipWithError("wrong merge");
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_MergeModelDocumentsWhole)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
