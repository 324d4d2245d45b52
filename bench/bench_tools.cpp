// The tools page's instruction test with 1 MiB of data: a key press in the data field, from the key
// to the field drawn again, and the import of a 1 MiB file, the longest stall of the UI thread from
// the file's choice to the field that shows its hex.
#include "app/system_setting/tools/tools.h"
#include "app/system_setting/tools/tools_state.h"
#include "bench/await_task.h"
#include "bench/ui_bench.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace molv;

namespace {

QString dataFile;

class ChosenFile : public FileDialogService {
public:
    QCoro::Task<QStringList> openFiles(QStringList, bool) override { co_return QStringList{dataFile}; }
    QCoro::Task<QString> saveFile(QString, QStringList) override { co_return QString(); }
};

using bench::processFor;

// The byte's two hex digits and a separator each.
constexpr qsizetype kShownSize = 3 * ToolsState::kMaxImportBytes - 1;

QPlainTextEdit* dataField(Tools& page) {
    return page.findChild<QPlainTextEdit*>(QStringLiteral("instructionData"));
}

// Imports the file on a shown page and waits until the field shows all of it; false (with the
// error) when it does not within 60 s.
bool importShown(Tools& page, benchmark::State& state) {
    bench::run(page.state()->importFile());
    QPlainTextEdit* field = dataField(page);
    QElapsedTimer clock;
    clock.start();
    while (field->document()->characterCount() - 1 != kShownSize || ToolsState::dataText().size() != kShownSize) {
        if (clock.elapsed() > 60000) {
            state.SkipWithError("the data field did not show the imported file");
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    field->viewport()->repaint();
    return true;
}

std::unique_ptr<Tools> shownPage() {
    ToolsState::dataText().clear();
    auto page = std::make_unique<Tools>();
    page->resize(1280, 720);
    page->show();
    processFor(20);
    return page;
}

void BM_ToolsImport(benchmark::State& state) {
    double stallMs = 0;
    for (auto _ : state) {
        const auto page = shownPage();
        bench::StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        if (!importShown(*page, state)) return;
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        stallMs = meter.widestMs();
        if (dataField(*page)->toPlainText() != ToolsState::dataText())
            state.SkipWithError("the data field shows other data than the state holds");
    }
    state.counters["longest_stall_ms"] = stallMs;
}
BENCHMARK(BM_ToolsImport)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// A hex digit typed in the middle of the data, to the field drawn again.
void BM_ToolsKeyPress(benchmark::State& state) {
    const auto page = shownPage();
    if (!importShown(*page, state)) return;
    QPlainTextEdit* field = dataField(*page);
    field->setFocus();
    QTextCursor caret = field->textCursor();
    caret.setPosition(int(kShownSize / 2));
    field->setTextCursor(caret);
    processFor(20);
    for (auto _ : state) {
        const qsizetype before = ToolsState::dataText().size();
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
        QCoreApplication::processEvents();
        field->viewport()->repaint();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (ToolsState::dataText().size() != before + 1 ||
            field->document()->characterCount() - 1 != ToolsState::dataText().size()) {
            state.SkipWithError("the key press did not reach the data");
            return;
        }
    }
    if (field->toPlainText() != ToolsState::dataText()) state.SkipWithError("the state's data differs from the field");
}
BENCHMARK(BM_ToolsKeyPress)->UseManualTime()->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::useProgramDir(dir);
    dataFile = dir.filePath(QStringLiteral("data.bin"));
    QByteArray bytes(ToolsState::kMaxImportBytes, '\0');
    std::mt19937 random(39);
    for (char& b : bytes) b = char(random() & 0xff);
    QFile file(dataFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 1;
    file.close();
    ServiceRegistry::set<FileDialogService>(std::make_shared<ChosenFile>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ServiceRegistry::set<FileDialogService>(nullptr);
    return 0;
}
