// The tools page's state, without widgets: the printer's stored files (list, delete, print, the
// receipt printer's images, downloads with their progress run) and the instruction test (raw data
// sent to the selected printers, their answers read). It reports through reports(); the page draws
// it, rebuilds on changed() (what is shown) and updates its fields in place on valuesChanged().
#pragma once
#include "app/models/progress_file.h"
#include "app/models/sel_item.h"
#include "app/request/async_task.h"
#include "app/system_setting/download/download_progress_run.h"
#include "app/system_setting/tools/text_print.h"
#include "app/system_setting/tools/tools_rules.h"
#include "app/tool/reports.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class QTimer;

namespace molv {

class ToolsState : public QObject {
    Q_OBJECT
public:
    // The wait before the list is read again after a download, and its production value.
    static constexpr const char* kRereadDelay = "tools.reread";
    static constexpr int kRereadDelayMs = 900;
    // Imports above this size are refused.
    static constexpr qint64 kMaxImportBytes = qint64{1024} * 1024;
    // The text print test prints at most this many characters.
    static constexpr int kMaxTestTextLength = 256;
    // A repeating send needs a longer interval than this (milliseconds).
    static constexpr int kMinLoopIntervalMs = 100;

    explicit ToolsState(QObject* parent = nullptr);

    // Reads the two configurations and the file type choices.
    void initState();
    void getFileParam();
    void getFunctionParam();
    const Reports* reports() const { return &reports_; }

    // -- stored files --
    const nlohmann::ordered_json& fileConfig() const { return fileConfig_; }
    const nlohmann::ordered_json& functionConfig() const { return functionConfig_; }
    bool fileManageShown() const { return fileManageShown_; }
    // The printers the page works on (the batch).
    int printerCount() const;
    const QList<SelItem>& fileTypeChoices() const { return fileTypeChoices_; }
    const std::optional<QString>& chosenFileType() const { return chosenFileType_; }
    void setChosenFileType(const QString& value);
    QString chosenFilePath() const { return chosenFilePath_; }
    tools_rules::ImagePosition imagePosition() const { return imagePosition_; }
    void setImagePosition(tools_rules::ImagePosition position);
    const QList<SelItem>& imagePositionChoices() const { return imagePositionChoices_; }
    QStringList list(const QString& listName) const { return lists_.value(listName); }
    int selection(const QString& listName) const { return selections_.value(listName, -1); }
    // The selected name, none when the selection does not point into the list.
    std::optional<QString> selectedName(const QString& listName) const;
    void select(const QString& listName, int index) { selections_[listName] = index; }
    void resetSelectedIndex(const QString& listName) { selections_[listName] = -1; }
    QString testText() const { return testText_; }
    void setTestText(const QString& text) { testText_ = text.left(kMaxTestTextLength); }
    const QList<SelItem>& characterSetChoices() const { return characterSetChoices_; }
    QString chosenCharacterSet() const { return chosenCharacterSet_; }
    // What the text print test sends: the font chosen in the font list, the test text, the character
    // set and the model's functions.
    text_print::TextPrintInput textPrintInput() const;
    // The press of "send" of the text print test: with one selected printer, the checks (font,
    // text, character set, in this order, each with its notice), the re-open, then the print under
    // the "writing" busy phase; it ends with "writeSuccess" or a failure naming the printer.
    QCoro::Task<void> testTextPrint(text_print::TextPrintInput input);
    void setChosenCharacterSet(const QString& value);
    // The rows of the last download's dialog, emptied by its close control.
    const QList<ProgressFile>& progressList() const { return progressList_; }
    bool isBusy() const { return busy_; }

    bool checkPrintIsPos(const QString& type) const;
    // The operations below end with their job; a page that goes drops what they would apply.
    QCoro::Task<void> chooseFileType();
    QCoro::Task<void> getListAll(QString listName);
    QCoro::Task<void> deleteAll(QString listName);
    QCoro::Task<void> deleteSelect(QString listName);
    QCoro::Task<void> printSelect(QString listName);
    QCoro::Task<void> autoLabel();

    // -- receipt printer images --
    QCoro::Task<void> getPosMachineImg(QString handle);
    QCoro::Task<void> delAllPostMachineImg(QString handle);
    QCoro::Task<void> delAppointPostMachineImg(int key, QString handle);
    QCoro::Task<void> printPostMachineImg(int key, QString handle, tools_rules::ImagePosition position);
    static QString coverImgID(int number) { return tools_rules::coverImgID(number); }

    // -- downloads --
    // Refused while a download's requests are under way (isDownloading()).
    QCoro::Task<void> downFileManage();
    bool isDownloading() const;
    // One printer's share of a download.
    struct FileDownload {
        qint64 id = 0;
        QString section; // the kind's section of FileParam, for the log
        QString path; // the operator's file; the printer gets a copy in the cache
        bool isPos = false; // a receipt printer's image
        std::optional<tools_rules::DownloadPlan> plan; // none: the section has no download method
    };
    // One printer's download request; never throws: a failure gives an empty code list.
    static QCoro::Task<SinglePrinterTaskResult> downAsyncTask(FileDownload item);
    // What follows the end of a run.
    struct AfterDownload {
        QString section;
        QString listName;
        bool isRestart = false;
        QList<qint64> ids;
    };
    // Called with the list's name while the page that started the run lives; it puts the task of
    // its re-read into the optional.
    using ReRead = std::function<void(QString listName, std::optional<QCoro::Task<void>>* reading)>;
    // The end of a run: the list read again (only while the page lives and printers are selected)
    // and the restart of the run's printers that still have a handle, also when the page went.
    static QCoro::Task<void> getALlAndRestart(AfterDownload after, ReRead reread);
    QPointer<DownloadProgressRun> progressRun() const { return run_; }

    // -- instruction test --
    // The data to send, kept for the whole process.
    static QString& dataText();
    QString filePath() const { return filePath_; }
    QString receivedText() const { return received_; }
    void setReceivedText(const QString& text) { received_ = text; }
    bool loopSend() const { return loopSend_; }
    bool sendReceive() const { return sendReceive_; }
    bool clearAfterSend() const { return clearAfterSend_; }
    void setLoopSend(bool on);
    void setSendReceive(bool on);
    void setClearAfterSend(bool on);
    bool isLooping() const { return looping_; }
    int sendFormat() const { return sendFormat_; }
    void setSendFormat(int format);
    const QList<SelItem>& sendFormatChoices() const { return sendFormatChoices_; }
    int interval() const { return interval_; }
    // Takes a text that reads as a whole number; anything else leaves the value.
    void setIntervalText(const QString& text);
    int dataLength() const { return dataLength_; }
    void setDataLengthText(const QString& text);
    int sentCount() const { return sentCount_; }
    QString loadingMode() const { return loadingMode_; }
    void setLoadingMode(const QString& mode);
    const QList<SelItem>& loadingModeChoices() const { return loadingModeChoices_; }
    bool hasRepeatTimer() const { return timer_ != nullptr; }

    QCoro::Task<void> importFile();
    QCoro::Task<void> sendCommand();
    // One batch: the payload to every selected printer; each printer's outcome is applied as it
    // arrives, batches may overlap and every outcome counts, in the order they arrive.
    QCoro::Task<void> getSendTask();
    enum class SendMode { plain, receive, loop };
    // What a printer's send ended with.
    struct SendOutcome {
        qint64 id = 0;
        bool hasHandle = false;
        bool answered = false; // a reply came (a loop's write always counts as answered)
        bool ok = false; // its code was 0
        QString data; // the answer of a send-and-receive
        nlohmann::ordered_json code;
        QString msg;
        bool textFormat = false; // the payload was the text format's
    };
    // One printer's share of a batch.
    struct PrinterSend {
        qint64 id = 0;
        QString payload;
        SendMode mode = SendMode::plain;
        bool textFormat = false;
        QString loadingMode;
        std::function<void(SendOutcome)> arrived; // the page's, while its batch counts
    };
    static QCoro::Task<SinglePrinterTaskResult> sendAsyncTask(PrinterSend item);
    QCoro::Task<void> readData();
    void stopCommand();
    void clearData();

signals:
    // What is shown changed: rows, lists, which controls there are.
    void changed();
    // Only values changed (the sent count, the received text, the data text, the file path).
    void valuesChanged();
    // A download's progress run began; the page shows its dialog.
    void progressRunStarted(molv::DownloadProgressRun* run);

private:
    // The one printer's handle and the chosen file of a list (for a receipt printer's images also
    // its key, 0-99); none, after the notice that says why, when there is nothing to act on.
    struct SelectedFile {
        QString handle;
        QString name;
        std::optional<int> posKey;
    };
    std::optional<SelectedFile> selectedFile(const QString& listName);
    std::optional<QString> firstHandle() const;
    bool manyPrinters() const;
    bool sendableName(const QString& listName, const QString& name);
    // The names of a list whose delete the printer refused, told under the printer's name.
    void deleteRefused(qint64 id, const QStringList& names, const QString& reason);
    void applyList(const QString& listName, const nlohmann::ordered_json& reply);
    void applyImageKeys(const nlohmann::ordered_json& reply);
    void readImageKeys(const QString& handle);
    void onFiring();
    // The payload of the data text in the current format; none (with a notice) for bad hex input.
    std::optional<QString> payload(bool notice);
    void applySent(SendMode mode, const SendOutcome& outcome);
    void failed(const SendOutcome& outcome, const QString& reason);
    void busyOn(const QString& label);
    void busyOff();

    Reports reports_;
    // Listings, deletions, prints: each result is applied (a delete may end after a newer listing).
    Jobs files_{Jobs::Policy::EveryResult};
    Jobs choice_; // the file dialogs of the stored files and of the instruction test
    // The download requests before their progress run; the run's hooks are this job's relays, so
    // they go quiet when the next download starts.
    Jobs downloads_;
    Jobs sendStart_; // the re-open before the first send or the timer
    Jobs sends_{Jobs::Policy::EveryResult};
    Jobs receive_; // the read of the printers' answers

    nlohmann::ordered_json fileConfig_ = nlohmann::ordered_json::object();
    nlohmann::ordered_json functionConfig_ = nlohmann::ordered_json::object();
    bool fileManageShown_ = false;
    QList<SelItem> fileTypeChoices_;
    std::optional<QString> chosenFileType_;
    QString chosenFilePath_;
    tools_rules::ImagePosition imagePosition_ = tools_rules::ImagePosition::left;
    QList<SelItem> imagePositionChoices_;
    QMap<QString, QStringList> lists_;
    QMap<QString, int> selections_;
    QString testText_;
    QList<SelItem> characterSetChoices_;
    QString chosenCharacterSet_;
    QList<ProgressFile> progressList_;
    QPointer<DownloadProgressRun> run_;
    // A file dialog is open or a send waits for its first write: presses of the instruction test
    // and the file choice are refused meanwhile.
    bool busy_ = false;

    QString filePath_;
    QString received_;
    bool loopSend_ = false;
    bool sendReceive_ = false;
    bool clearAfterSend_ = false;
    bool looping_ = false;
    int sendFormat_ = 2;
    QList<SelItem> sendFormatChoices_;
    int interval_ = 3000;
    int dataLength_ = 256;
    int sentCount_ = 0;
    QTimer* timer_ = nullptr;
    QString loadingMode_ = QStringLiteral("gbk");
    QList<SelItem> loadingModeChoices_;
};

} // namespace molv
