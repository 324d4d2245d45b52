// The advanced page's state, without widgets: the four kinds of download into every selected
// printer (printer and Wi-Fi module firmware, a font, a web file), the chosen files, the busy flag
// and the shown progress rows; the page draws it and rebuilds on changed().
#pragma once
#include "app/models/progress_file.h"
#include "app/request/async_task.h"
#include "app/system_setting/advanced_set/advanced_set_rules.h"
#include "app/system_setting/advanced_set/update_param.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <array>
#include <nlohmann/json.hpp>

class QWidget;

namespace molv {

class DownloadProgressRun;

class AdvancedSetState : public QObject {
    Q_OBJECT
public:
    using Kind = advanced_set_rules::Kind;

    // Over the current model configuration, read once.
    explicit AdvancedSetState(QObject* parent = nullptr);
    // Over given UpdateParam and FileParam sections (tests).
    AdvancedSetState(const nlohmann::ordered_json& updateConfig, nlohmann::ordered_json fileConfig,
                     QObject* parent = nullptr);

    // The widget whose navigator shows the progress dialog; none: the application's navigator.
    void setContext(QWidget* context) { context_ = context; }

    const UpdateParam& updateParam() const { return updateParam_; }
    const nlohmann::ordered_json& fileConfig() const { return fileConfig_; }
    // The kind's section: of UpdateParam for the firmware kinds, of FileParam for the others.
    nlohmann::ordered_json section(Kind kind) const;
    bool panelShown(Kind kind) const;
    bool actionShown(Kind kind) const { return advanced_set_rules::actionShown(kind, section(kind)); }
    QString chosenPath(Kind kind) const { return paths_[index(kind)]; }
    // The rows of the last run's dialog, emptied by its close control; the run polls its own copy.
    const QList<ProgressFile>& progressList() const { return progressList_; }
    bool isBusy() const { return busy_; }
    QPointer<DownloadProgressRun> progressRun() const { return run_; }

    // The file choice of a kind number (1 printer firmware, 2 Wi-Fi firmware, 3 font, 4 web file).
    QCoro::Task<void> importFile(int kind);
    // The action button of a kind: the chosen file copied into the cache and downloaded.
    QCoro::Task<void> download(int kind);
    // A download run on every selected printer, followed in the progress dialog when all accepted.
    QCoro::Task<void> fileDownLoad(QString path, QString type, QString method);
    // One printer's download request ("type", "method", "path" and the kind's "section" as JSON
    // text); never throws: a failure, or a "diy" section that lacks a value, gives an empty list.
    static QCoro::Task<SinglePrinterTaskResult> downAsyncTask(SinglePrinterTaskParams params);
    // The progress rows of the selected printers, their polls and their dialog.
    void showCustomDialog(const QString& type);
    // The restart after a font, when the model (read afresh) asks for it.
    static QCoro::Task<void> restartPrinter(QString handle);

signals:
    void changed();

private:
    void getUpdateParam();
    static int index(Kind kind) { return static_cast<int>(kind) - 1; }
    void setBusy(bool busy);

    QPointer<QWidget> context_;
    UpdateParam updateParam_;
    nlohmann::ordered_json fileConfig_ = nlohmann::ordered_json::object();
    std::array<QString, 4> paths_;
    QList<ProgressFile> progressList_;
    QPointer<DownloadProgressRun> run_;
    quint64 runNumber_ = 0; // which run the shown rows belong to
    bool busy_ = false;
};

} // namespace molv
