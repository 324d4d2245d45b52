// The walk through the console as ./run starts it: kwd-sim and update-sim as programs of their own,
// the first-run step in a fresh program folder, and the console's own start-up (runConsole, with
// the arguments of scripts/run_console.sh) in this process, whose window the walk then operates as
// an operator would: log in with the printed password, make groups, add a printer of each kind,
// connect those of one model, open every offered menu entry, log out. The app module is not linked
// here: the walk sees only widgets, their names and texts, and the platform's shared navigator.
#include "platform/core/translator.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "runner/runner_main.h"
#include "tests/support/first_run.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace molv {
namespace {

const QString kBin = QStringLiteral(MOLV_TEST_BIN_DIR);
const QString kSource = QStringLiteral(MOLV_TEST_SOURCE_DIR);
const QString kFleet = kSource + QStringLiteral("/assets/sim/printers.json");
// A stand-in's start and a screen's reaction to a tap.
constexpr int kShortMs = 20000;
// A step that waits for the store or the device service: the login with the store's start, an
// add, a connect, the log-out's closes.
constexpr int kStepMs = 90000;

// A stand-in of ./run, started as scripts/run_console.sh starts it: its standard input is a pipe
// that only this process holds, so it stops when the walk ends in any way, also by a crash.
class Standin {
public:
    Standin(const QString& name, const QStringList& arguments) : name_(name) {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(kBin + u'/' + name, arguments);
    }
    ~Standin() { stop(); }
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;

    // The port of its "listening on" line; 0 when it printed none in time (see output()).
    int waitListening() {
        static const QRegularExpression listening(QStringLiteral("listening on [^\\s]+:(\\d+)"));
        QDeadlineTimer deadline(kShortMs);
        if (!process_.waitForStarted(kShortMs)) return 0;
        while (true) {
            output_ += QString::fromUtf8(process_.readAll());
            if (const QRegularExpressionMatch m = listening.match(output_); m.hasMatch()) return m.captured(1).toInt();
            if (deadline.hasExpired() || process_.state() != QProcess::Running) return 0;
            process_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
    }
    QString output() const { return name_ + QStringLiteral(": ") + output_; }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kShortMs)) {
            process_.kill();
            process_.waitForFinished(kShortMs);
        }
    }

private:
    QString name_;
    QProcess process_;
    QString output_;
};

// The folder of "program/dir" on a fresh install: the model documents and nothing that the console
// writes. What the build ships (data, the store's engine) stays beside the program, which is the
// build's. The update service's documents lie beside it, as ./run lays them out in
// build/update-service.
class ProgramFolder {
public:
    ProgramFolder() {
        QDir root(dir_.path());
        root.mkpath(QStringLiteral("program/configAll"));
        root.mkpath(QStringLiteral("update-service/configs"));
        const QDir documents(kBin + QStringLiteral("/configAll"));
        for (const QString& name : documents.entryList({QStringLiteral("*.dll")}, QDir::Files)) {
            QFile::copy(documents.filePath(name), program(QStringLiteral("configAll/") + name));
            QFile::copy(documents.filePath(name), updateConfigs() + u'/' + name);
        }
        QFile installer(installerFile());
        if (installer.open(QIODevice::WriteOnly))
            installer.write("placeholder installer of the update-service stand-in\n");
    }
    QString program(const QString& name = {}) const {
        return name.isEmpty() ? dir_.filePath(QStringLiteral("program"))
                              : dir_.filePath(QStringLiteral("program/") + name);
    }
    QString updateConfigs() const { return dir_.filePath(QStringLiteral("update-service/configs")); }
    QString installerFile() const { return dir_.filePath(QStringLiteral("update-service/QLV_install.exe")); }

private:
    QTemporaryDir dir_;
};

// The fleet's serial port names, as scripts/run_console.sh hands them to the console.
QString simulatedSerialPorts() {
    QFile file(kFleet);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList ports;
    for (const QJsonValue& printer :
         QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("printers")).toArray())
        if (const QString port = printer.toObject().value(QStringLiteral("serialPort")).toString(); !port.isEmpty())
            ports << port;
    return ports.join(u',');
}

// ---- what the operator sees and touches ---------------------------------------------------------

template <typename T = QWidget>
T* shown(const QObject* root, const QString& name) {
    if (!root) return nullptr;
    for (T* w : root->findChildren<T*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

QWidget* shownOfClass(const QWidget* root, const char* className) {
    if (!root) return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->inherits(className) && w->isVisible()) return w;
    return nullptr;
}

// The texts an operator reads: labels, and the cells of lists drawn by item views.
QStringList labelTexts(const QWidget* root) {
    QStringList texts;
    if (!root) return texts;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty()) texts << l->text();
    for (const QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!view->isVisible() || !model) continue;
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QString text = model->index(row, column).data(Qt::DisplayRole).toString();
                if (!text.isEmpty()) texts << text;
            }
    }
    return texts;
}

QPushButton* buttonOf(const QWidget* root, const QString& text) {
    if (!root) return nullptr;
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == text) return b;
    return nullptr;
}

// Waits for what find answers to appear (a widget made while its parent shows becomes visible
// only on the next pass of the loop); null when it did not in time.
template <typename Find>
auto awaitShown(Find find, int ms = kShortMs) -> decltype(find()) {
    decltype(find()) found = nullptr;
    static_cast<void>(QTest::qWaitFor([&] { return (found = find()) != nullptr; }, ms));
    return found;
}

void tap(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A tool bar entry: its label is the translated key.
QWidget* toolEntry(const QWidget* root, const QString& key) {
    if (!root) return nullptr;
    for (QLabel* l : root->findChildren<QLabel*>(QStringLiteral("toolLabel")))
        if (l->isVisible() && l->text() == tr(key)) return l->parentWidget();
    return nullptr;
}

void typeInto(QWidget* input, const QString& text) {
    auto* field = input ? input->findChild<QLineEdit*>() : nullptr;
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    ASSERT_EQ(field->text(), text);
}

// A text field of a dialog by its label's key.
QWidget* input(const QWidget* dialog, const QString& labelKey) {
    if (!dialog) return nullptr;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->inherits("molv::InputWidget") && w->isVisible())
            if (const auto* l = w->findChild<QLabel*>(QStringLiteral("inputWidgetLabel"));
                l && l->text() == tr(labelKey) + QStringLiteral(" :"))
                return w;
    return nullptr;
}

// A drop-down of a dialog by its label's key.
QWidget* dropDown(const QWidget* dialog, const QString& labelKey) {
    if (!dialog) return nullptr;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->inherits("molv::SelectWidget") && w->isVisible())
            for (const QLabel* l : w->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (l->text() == tr(labelKey) + QStringLiteral("：")) return w;
    return nullptr;
}

QString dropDownText(const QWidget* select) {
    const QWidget* box = select ? select->findChild<QWidget*>(QStringLiteral("selectBox")) : nullptr;
    const QList<QLabel*> labels = box ? box->findChildren<QLabel*>() : QList<QLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

void clickItem(QListWidget* list, const QString& text) {
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    list->scrollToItem(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

void choose(QWidget* select, const QString& entry) {
    ASSERT_NE(select, nullptr);
    QTest::mousePress(select->findChild<QWidget*>(QStringLiteral("selectBox")), Qt::LeftButton);
    QListWidget* list = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (list = shown<QListWidget>(select, QStringLiteral("selectList"))); }, kShortMs));
    clickItem(list, entry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropDownText(select) == entry; }, kShortMs)) << entry.toStdString();
}

// One line of a table as shown: the texts of its columns and its tick.
struct Line {
    QString group; // the group header above it
    QStringList cells;
    bool ticked = false;
    int row = 0;
};

// The printer lines of the device table (a header line has no tick box).
QList<Line> deviceLines(const QTableView* table) {
    QList<Line> lines;
    if (!table) return lines;
    const QAbstractItemModel* m = table->model();
    QString group;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QVariant tick = m->index(r, 0).data(Qt::CheckStateRole);
        if (!tick.isValid()) {
            group = m->index(r, 0).data().toString();
            continue;
        }
        Line line{group, {}, tick.toInt() == Qt::Checked, r};
        for (int c = 0; c < m->columnCount(); ++c) line.cells << m->index(r, c).data().toString();
        lines << line;
    }
    return lines;
}

QStringList groupHeaders(const QTableView* table) {
    QStringList names;
    if (!table) return names;
    const QAbstractItemModel* m = table->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (!m->index(r, 0).data(Qt::CheckStateRole).isValid()) names << m->index(r, 0).data().toString();
    return names;
}

// The group dialog's lines: name and kind.
QList<QStringList> groupLines(const QTableView* table) {
    QList<QStringList> lines;
    if (!table) return lines;
    const QAbstractItemModel* m = table->model();
    for (int r = 0; r < m->rowCount(); ++r)
        lines << QStringList{m->index(r, 1).data().toString(), m->index(r, 2).data().toString()};
    return lines;
}

// Device table columns.
enum { kStatus, kName, kModel, kInterface, kVersion = 5 };

struct PrinterToAdd {
    const char* group;
    int kind; // the group kind's box in the editor: 1 COM, 2 Ethernet, 3 Broadcast
    const char* name; // typed, none for the broadcast
    const char* model;
    const char* interface; // as the device table shows it
    const char* version; // the firmware of assets/sim/printers.json
};

// The walk's groups and printers: the fleet's serial label printer, its second Ethernet label
// printer (the same model) and its Ethernet receipt printer found by broadcast.
const PrinterToAdd kPrinters[] = {
    {"Serial line", 1, "Label COM", "ML-420T", "COM", "V2.1.2"},
    {"Network line", 2, "Label Ethernet", "ML-420T", "IP: 192.168.10.22", "V3.0.2"},
    {"Broadcast line", 3, "", "MR-80", "IP: 192.168.10.31", "V1.2.0"},
};
const char* const kConnectedModel = "ML-420T";

class Walk {
public:
    explicit Walk(QString password) : password_(std::move(password)) {}

    // Called from the event loop of the console's start-up until its window is up, then walks.
    void startWhenShown(QDeadlineTimer deadline) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<QMainWindow*>(w);
                main && main->isVisible() && shown<Navigator>(main, QStringLiteral("appNavigator")))
                window_ = main;
        if (!window_) {
            if (deadline.hasExpired()) {
                ADD_FAILURE() << "the console's window did not show";
                QCoreApplication::exit(3);
                return;
            }
            QTimer::singleShot(50, qApp, [this, deadline] { startWhenShown(deadline); });
            return;
        }
        run();
        finished_ = true;
        // The normal close path; should the close hang, the loop is ended all the same.
        window_->close();
        QTimer::singleShot(kStepMs, qApp, [] {
            ADD_FAILURE() << "the console's window did not close";
            QCoreApplication::exit(4);
        });
    }
    bool finished() const { return finished_; }

private:
    void run() {
        using Step = void (Walk::*)();
        for (Step step : {&Walk::logIn, &Walk::openDeviceList, &Walk::makeGroups, &Walk::addPrinters,
                          &Walk::connectOneModel, &Walk::visitEveryEntry, &Walk::logOut}) {
            (this->*step)();
            if (::testing::Test::HasFatalFailure()) return;
        }
    }

    Navigator* nav() const { return shown<Navigator>(window_, QStringLiteral("appNavigator")); }
    QString topPage() const { return nav() && nav()->topPage() ? nav()->topPage()->objectName() : QString(); }
    QWidget* topDialog() const { return nav() ? nav()->topDialog() : nullptr; }
    QWidget* shell() const { return nav() ? nav()->topPage() : nullptr; }
    QTableView* deviceTable() const { return shown<QTableView>(shell(), QStringLiteral("deviceTable")); }
    bool idle() const { return nav() && !nav()->isAnimating() && !OverlayHost::isLoadingShown(); }
    bool dialogIs(const char* className) const {
        return topDialog() && topDialog()->inherits(className) && topDialog()->isVisible();
    }
    QString currentPage() const {
        auto* area = static_cast<QStackedWidget*>(shownOfClass(shell(), "molv::PageArea"));
        return area && area->currentWidget() ? area->currentWidget()->objectName() : QString();
    }
    // The menu rows as the column shows them, top to bottom.
    QList<QWidget*> menuRows() const {
        QList<QWidget*> rows;
        for (QWidget* row : shell() ? shell()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^menuRow_")))
                                    : QList<QWidget*>())
            if (row->isVisible()) rows << row;
        std::sort(rows.begin(), rows.end(),
                  [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        return rows;
    }
    QWidget* menuRow(const QString& key) const { return shown(shell(), QStringLiteral("menuRow_") + key); }

    void logIn() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return topPage() == QLatin1String("loginPage") && idle(); }, kShortMs))
            << topPage().toStdString();
        QWidget* page = nav()->topPage();
        QWidget* user = shown(page, QStringLiteral("loginUsername"));
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->findChild<QLineEdit*>()->text(), QStringLiteral("admin"));
        typeInto(shown(page, QStringLiteral("loginPassword")), password_);
        if (::testing::Test::HasFatalFailure()) return;
        auto* submit = shown<QPushButton>(page, QStringLiteral("loginSubmit"));
        ASSERT_NE(submit, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([submit] { return submit->isEnabled(); }, kShortMs));
        submit->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return topPage() == QLatin1String("systemParameterNavigation") && idle(); }, kStepMs))
            << "still on " << topPage().toStdString() << ", toast: " << OverlayHost::toastText().toStdString();
        // The user row names the administrator and the role.
        const QStringList userRow = labelTexts(menuRow(QStringLiteral("user")));
        EXPECT_TRUE(userRow.contains(QStringLiteral("admin"))) << userRow.join(u'|').toStdString();
        EXPECT_TRUE(userRow.contains(tr(QStringLiteral("superAdmin"))) || userRow.contains(tr(QStringLiteral("admin"))))
            << userRow.join(u'|').toStdString();
    }

    void openDeviceList() {
        QWidget* row = menuRow(QStringLiteral("deviceList"));
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, row->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return currentPage() == QLatin1String("deviceList") && deviceTable() && idle(); }, kStepMs));
        // A fresh store: the default group, empty.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return groupHeaders(deviceTable()) == QStringList{tr(QStringLiteral("defaultGroupName"))}; },
            kStepMs))
            << groupHeaders(deviceTable()).join(u'|').toStdString();
        EXPECT_TRUE(deviceLines(deviceTable()).isEmpty());
    }

    QTableView* groupTable() const { return shown<QTableView>(topDialog(), QStringLiteral("groupTable")); }

    // Opens the editor from the group dialog's tool bar, fills it and confirms; back at the dialog.
    void editGroup(const QString& toolKey, const QString& name, int kind) {
        QWidget* dialog = topDialog();
        QWidget* entry = awaitShown([&] { return toolEntry(dialog, toolKey); });
        ASSERT_NE(entry, nullptr) << toolKey.toStdString();
        tap(entry);
        ASSERT_TRUE(QTest::qWaitFor([this] { return dialogIs("molv::GroupItem"); }, kShortMs));
        QWidget* editor = topDialog();
        if (!name.isEmpty()) typeInto(shownOfClass(editor, "molv::InputWidget"), name);
        if (::testing::Test::HasFatalFailure()) return;
        const QList<QCheckBox*> kinds = editor->findChildren<QCheckBox*>();
        ASSERT_EQ(kinds.size(), 4);
        kinds[kind]->click();
        for (int i = 0; i < kinds.size(); ++i) EXPECT_EQ(kinds[i]->isChecked(), i == kind) << i;
        ASSERT_NE(buttonOf(editor, tr(QStringLiteral("confirm"))), nullptr);
        buttonOf(editor, tr(QStringLiteral("confirm")))->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return dialogIs("molv::AddGroup"); }, kStepMs))
            << "the editor stayed open, toast: " << OverlayHost::toastText().toStdString();
    }

    // The group editor: a serial, an Ethernet and a broadcast group, and the default group turned
    // into a serial one; the dialog's close icon brings the device list up to date.
    void makeGroups() {
        auto* button = shown<QPushButton>(shell(), QStringLiteral("addNewGroup"));
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return dialogIs("molv::AddGroup") && groupLines(groupTable()).size() == 1; }, kStepMs));
        const QStringList kindTexts{QStringLiteral("USB"), QStringLiteral("COM"), tr(QStringLiteral("Ethernet")),
                                    QStringLiteral("Broadcast")};
        QList<QStringList> expected{{tr(QStringLiteral("defaultGroupName")), kindTexts[0]}};
        for (const PrinterToAdd& p : kPrinters) {
            editGroup(QStringLiteral("addGroup"), QString::fromLatin1(p.group), p.kind);
            if (::testing::Test::HasFatalFailure()) return;
            expected.append({QString::fromLatin1(p.group), kindTexts[p.kind]});
            ASSERT_TRUE(QTest::qWaitFor([&] { return groupLines(groupTable()) == expected; }, kStepMs));
        }

        // Edit: the one ticked group (a tap on its name ticks it) keeps its name, takes another kind.
        QTableView* table = groupTable();
        const QModelIndex defaultName = table->model()->index(0, 1);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(defaultName).center());
        ASSERT_TRUE(QTest::qWaitFor(
            [table] { return table->model()->index(0, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked; }, kShortMs));
        editGroup(QStringLiteral("editGroup"), {}, 1);
        if (::testing::Test::HasFatalFailure()) return;
        expected[0][1] = kindTexts[1];
        ASSERT_TRUE(QTest::qWaitFor([&] { return groupLines(groupTable()) == expected; }, kStepMs));

        tap(shown(topDialog(), QStringLiteral("dialogClose")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return nav()->dialogCount() == 0; }, kShortMs));
        // New groups join the administrator's own, so the device list shows them.
        QStringList headers{tr(QStringLiteral("defaultGroupName"))};
        for (const PrinterToAdd& p : kPrinters) headers << QString::fromLatin1(p.group);
        ASSERT_TRUE(QTest::qWaitFor([&] { return groupHeaders(deviceTable()) == headers && idle(); }, kStepMs))
            << groupHeaders(deviceTable()).join(u'|').toStdString();
    }

    // AddPrinter once per kind. The dialog's first try keeps the preset group, the default one,
    // which is no longer of the preset USB kind: refused. A group's choice then sets the kind, which
    // the operator cannot change, and the port fields of that kind.
    void addPrinters() {
        bool refusalSeen = false;
        for (const PrinterToAdd& p : kPrinters) {
            SCOPED_TRACE(p.group);
            QWidget* add = awaitShown([this] { return toolEntry(shell(), QStringLiteral("add")); });
            ASSERT_NE(add, nullptr);
            tap(add);
            ASSERT_TRUE(QTest::qWaitFor(
                [this] {
                    return dialogIs("molv::AddPrinter") &&
                           dropDownText(dropDown(topDialog(), QStringLiteral("grouping"))) ==
                               tr(QStringLiteral("defaultGroupName"));
                },
                kStepMs));
            QWidget* dialog = topDialog();
            QPushButton* confirm = buttonOf(dialog, tr(QStringLiteral("confirm")));
            ASSERT_NE(confirm, nullptr);
            if (!refusalSeen) {
                confirm->click();
                ASSERT_TRUE(QTest::qWaitFor([] { return OverlayHost::toastText() == tr(QStringLiteral("procedure")); },
                                            kStepMs))
                    << OverlayHost::toastText().toStdString();
                EXPECT_TRUE(dialogIs("molv::AddPrinter"));
                refusalSeen = true;
            }

            choose(dropDown(dialog, QStringLiteral("grouping")), QString::fromLatin1(p.group));
            if (::testing::Test::HasFatalFailure()) return;
            QWidget* kind = dropDown(dialog, QStringLiteral("portType"));
            const QStringList kindLabels{QStringLiteral("USB"), QStringLiteral("COM"), tr(QStringLiteral("Ethernet")),
                                         tr(QStringLiteral("Broadcast"))};
            EXPECT_EQ(dropDownText(kind), kindLabels[p.kind]);
            QTest::mousePress(kind->findChild<QWidget*>(QStringLiteral("selectBox")), Qt::LeftButton);
            EXPECT_EQ(shown<QListWidget>(kind, QStringLiteral("selectList")), nullptr) << "the kind follows the group";
            EXPECT_EQ(dropDown(dialog, QStringLiteral("portNumber")) != nullptr, p.kind == 1);
            EXPECT_EQ(shown(dialog, QStringLiteral("fuzzyBox")) != nullptr, p.kind == 3);

            if (p.kind == 1) {
                choose(dropDown(dialog, QStringLiteral("portNumber")), QStringLiteral("COM3"));
                choose(dropDown(dialog, QStringLiteral("flowControl")), QStringLiteral("NONE"));
            } else if (p.kind == 2) {
                QWidget* port = input(dialog, QStringLiteral("port"));
                ASSERT_NE(port, nullptr);
                EXPECT_EQ(port->findChild<QLineEdit*>()->text(), QStringLiteral("9100"));
                typeInto(input(dialog, QStringLiteral("ipAddress")), QStringLiteral("192.168.10.22"));
            } else {
                QTest::mousePress(shown(dialog, QStringLiteral("fuzzyBox")), Qt::LeftButton);
                QListWidget* models = nullptr;
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return (models = shown<QListWidget>(window_, QStringLiteral("fuzzyList"))); }, kShortMs));
                clickItem(models, QString::fromLatin1(p.model));
            }
            if (::testing::Test::HasFatalFailure()) return;
            if (*p.name) {
                typeInto(input(dialog, QStringLiteral("name")), QString::fromLatin1(p.name));
                if (::testing::Test::HasFatalFailure()) return;
            }

            confirm->click();
            ASSERT_TRUE(QTest::qWaitFor([this] { return nav()->dialogCount() == 0 && idle(); }, kStepMs))
                << "the dialog stayed open, toast: " << OverlayHost::toastText().toStdString();
            // The printer stands in the group of its kind, with what the printer itself reported.
            const QString shownName = *p.name ? QString::fromLatin1(p.name) : QString::fromLatin1(p.model);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    for (const Line& line : deviceLines(deviceTable()))
                        if (line.cells[kName] == shownName) return true;
                    return false;
                },
                kStepMs));
            for (const Line& line : deviceLines(deviceTable()))
                if (line.cells[kName] == shownName) {
                    EXPECT_EQ(line.group, QString::fromLatin1(p.group));
                    EXPECT_EQ(line.cells[kModel], QString::fromLatin1(p.model));
                    EXPECT_EQ(line.cells[kInterface], QString::fromLatin1(p.interface));
                    EXPECT_EQ(line.cells[kVersion], QString::fromLatin1(p.version));
                    EXPECT_EQ(line.cells[kStatus], tr(QStringLiteral("noConnected")));
                }
        }
        EXPECT_EQ(deviceLines(deviceTable()).size(), int(std::size(kPrinters)));
    }

    // Ticks the printers of one model and connects them: one result dialog, a success per printer.
    void connectOneModel() {
        QStringList names;
        for (const Line& line : deviceLines(deviceTable()))
            if (line.cells[kModel] == QLatin1String(kConnectedModel)) names << line.cells[kName];
        ASSERT_EQ(names.size(), 2);
        for (const QString& name : names) {
            // Each tick redraws the table: find the row again.
            for (const Line& line : deviceLines(deviceTable()))
                if (line.cells[kName] == name)
                    deviceTable()->model()->setData(deviceTable()->model()->index(line.row, 0), Qt::Checked,
                                                    Qt::CheckStateRole);
        }
        for (const Line& line : deviceLines(deviceTable()))
            EXPECT_EQ(line.ticked, names.contains(line.cells[kName])) << line.cells[kName].toStdString();

        shown<QPushButton>(shell(), QStringLiteral("connectPrinter"))->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return topDialog() && topDialog()->objectName() == QLatin1String("alertToast") && idle(); },
            kStepMs))
            << "toast: " << OverlayHost::toastText().toStdString();
        EXPECT_EQ(nav()->dialogCount(), 1);
        const QStringList results = labelTexts(topDialog());
        EXPECT_EQ(results.count(tr(QStringLiteral("connectSuccess"))), 2) << results.join(u'|').toStdString();
        for (const QString& name : names) EXPECT_TRUE(results.contains(name)) << results.join(u'|').toStdString();
        tap(shown(topDialog(), QStringLiteral("alertClose")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return nav()->dialogCount() == 0 && idle(); }, kShortMs));

        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const Line& line : deviceLines(deviceTable()))
                    if ((line.cells[kStatus] == tr(QStringLiteral("noConnected"))) == names.contains(line.cells[kName]))
                        return false;
                return true;
            },
            kStepMs));
        // The connected model's pages join the menu.
        ASSERT_TRUE(QTest::qWaitFor([this] { return menuRow(QStringLiteral("basicSet")) != nullptr; }, kStepMs));
    }

    // Every entry the menu offers, in its order: the entry's page shows and its row is marked.
    void visitEveryEntry() {
        QStringList keys;
        for (QWidget* row : menuRows()) keys << row->objectName().mid(int(qstrlen("menuRow_")));
        ASSERT_GE(keys.size(), 6) << keys.join(u'|').toStdString();
        ::testing::Test::RecordProperty("menuEntries", keys.join(u',').toStdString());
        EXPECT_EQ(keys.first(), QStringLiteral("user"));
        EXPECT_EQ(keys.last(), QStringLiteral("help"));
        for (const QString& key : keys) {
            SCOPED_TRACE(key.toStdString());
            // A tap redraws the column: rows are found anew each time.
            QWidget* row = menuRow(key);
            ASSERT_NE(row, nullptr);
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, row->height() / 2));
            const QString page = key == QLatin1String("deviceList") ? key : QStringLiteral("page_") + key;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    QWidget* marked = menuRow(key);
                    return currentPage() == page && marked && marked->property("current").toBool() && idle();
                },
                kStepMs))
                << "page " << currentPage().toStdString();
            EXPECT_EQ(nav()->dialogCount(), 0);
            for (QWidget* other : menuRows())
                if (other->objectName() != QStringLiteral("menuRow_") + key && other->property("current").toBool())
                    ADD_FAILURE() << other->objectName().toStdString() << " marked as well";
        }
    }

    void logOut() {
        auto* exit = shown<QPushButton>(shell(), QStringLiteral("exitButton"));
        ASSERT_NE(exit, nullptr);
        exit->click();
        ASSERT_TRUE(QTest::qWaitFor([] { return OverlayHost::toastText() == QStringLiteral("退出成功"); }, kShortMs))
            << OverlayHost::toastText().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([this] { return topPage() == QLatin1String("loginPage") && idle(); }, kShortMs));
        EXPECT_EQ(nav()->depth(), 1);
    }

    QString password_;
    QMainWindow* window_ = nullptr;
    bool finished_ = false;
};

Walk* g_walk = nullptr;

void startWalk() {
    QTimer::singleShot(0, qApp, [] { g_walk->startWhenShown(QDeadlineTimer(kStepMs)); });
}

// The console's log files in the program folder.
QStringList logFiles(const QString& programDir) {
    QStringList files;
    QDirIterator it(programDir + QStringLiteral("/logs"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    return files;
}

// Lines of the console's logs that the error hooks wrote.
QStringList hookedErrors(const QString& programDir) {
    QStringList lines;
    for (const QString& path : logFiles(programDir)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (line.contains(QStringLiteral("globe -> "))) lines << line;
    }
    return lines;
}

TEST(ConsoleWalk, StartedAsRunDoesFromLoginToLogOut) {
    ProgramFolder folder;
    Standin device(QStringLiteral("kwd-sim"), {"--host", "127.0.0.1", "--port", "0", "--printers", kFleet});
    Standin update(QStringLiteral("update-sim"),
                   {"--host", "127.0.0.1", "--port", "0", "--configs", folder.updateConfigs(), "--installer",
                    folder.installerFile(), "--offer-model", "KL-880"});
    const int devicePort = device.waitListening();
    ASSERT_NE(devicePort, 0) << device.output().toStdString();
    const int updatePort = update.waitListening();
    ASSERT_NE(updatePort, 0) << update.output().toStdString();

    const QString settings = folder.program(QStringLiteral("settings.ini"));
    const QString password = test::firstRun(settings, {QString::number(devicePort), QString::number(updatePort)});
    ASSERT_FALSE(password.isEmpty());
    // The runner reads the settings file named here; its program folder is the fresh one, though
    // the program itself (and data/app.so beside it) is the build's.
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QStringLiteral("\n[program]\ndir=%1\n").arg(folder.program()).toUtf8());
    file.close();
    qputenv("MOLV_SETTINGS_FILE", settings.toUtf8());

    Walk walk(password);
    g_walk = &walk;
    qAddPreRoutine(&startWalk);
    QByteArray program = (kBin + QStringLiteral("/console_walk_tests")).toUtf8();
    QByteArray ports = ("--sim-serial-ports=" + simulatedSerialPorts()).toUtf8();
    ASSERT_EQ(ports, QByteArray("--sim-serial-ports=COM3"));
    char* argv[] = {program.data(), ports.data(), nullptr};
    int argc = 2;
    const int exitCode = runConsole(argc, argv);
    g_walk = nullptr;

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(walk.finished());
    // What the console wrote stays in its own folder: the log, in which no error reached the hooks.
    EXPECT_FALSE(logFiles(folder.program()).isEmpty());
    EXPECT_EQ(hookedErrors(folder.program()), QStringList());
    device.stop();
    update.stop();
}

} // namespace
} // namespace molv
