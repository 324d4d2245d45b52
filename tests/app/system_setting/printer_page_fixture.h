// The printer pages of the settings shell on screen: the shell shown over the console fixture,
// printers connected through the device list, and a page taken from the page area.
#pragma once
#include "tests/app/system_setting/console_fixture.h"
#include "tests/support/wait.h"

#include "app/system_setting/navigation/system_parameter_navigation.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"

#include <QPushButton>
#include <QTest>

namespace molv::test {

// A file dialog that answers with the paths the test gives, one per call (none: cancelled).
class ScriptedFileDialog : public FileDialogService {
public:
    QStringList opens;
    QStringList saves;
    QCoro::Task<QStringList> openFiles(QStringList, bool) override {
        co_return opens.isEmpty() ? QStringList() : QStringList{opens.takeFirst()};
    }
    QCoro::Task<QString> saveFile(QString, QStringList) override {
        co_return saves.isEmpty() ? QString() : saves.takeFirst();
    }
};

class PrinterPageTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        if (IsSkipped()) return;
        ServiceRegistry::set<FileDialogService>(files);
        shell = openShell();
        ASSERT_NE(shell, nullptr);
        MOLV_WAIT_EQ(list().shownIds().size(), 4);
    }
    void TearDown() override {
        ServiceRegistry::set<FileDialogService>(nullptr);
        ConsoleTest::TearDown();
    }

    // Ticks and connects the printers, closes the result dialog and waits for the shell's menu.
    void connectPrinters(std::initializer_list<const char*> names, const char* menuKey) {
        tick(names);
        test::await(list().connectDevice());
        closeDialogs();
        MOLV_WAIT_UNTIL(shell->state()->shownKeys().contains(QLatin1String(menuKey)));
    }
    void closeDialogs() {
        QCoreApplication::processEvents();
        while (nav.dialogCount() > 0) {
            auto* alert = qobject_cast<AlertToast*>(nav.topDialog());
            ASSERT_NE(alert, nullptr);
            alert->closeButton()->click();
            QCoreApplication::processEvents();
        }
    }
    template <typename Page>
    Page* showPage(int index) {
        shell->state()->onTap(index);
        QCoreApplication::processEvents();
        return qobject_cast<Page*>(shell->pageArea()->pageWidget(index));
    }
    // The "& V1" commands of this operation that one printer received, as their text.
    QStringList commandsTo(const char* printer, const std::string& funcname) const {
        QStringList out;
        for (const sim::RecordedRequest& r : sim.requests(funcname))
            if (r.printer == printer)
                for (const sim::V1Command& c : r.commands) out << QString::fromStdString(c.text);
        return out;
    }
    static QString screenshotDir() {
        const QString out = QStringLiteral(MOLV_SCREENSHOT_DIR);
        QDir().mkpath(out);
        return out;
    }

    std::shared_ptr<ScriptedFileDialog> files = std::make_shared<ScriptedFileDialog>();
    SystemParameterNavigation* shell = nullptr;
};

} // namespace molv::test
