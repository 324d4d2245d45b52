// The tools page's state, without widgets: the printer's stored files (list, delete, print, the
// receipt printer's images, downloads with their progress run) and the instruction test (raw data
// sent to the selected printers, their answers read). The page draws it and rebuilds on changed().
#pragma once
#include "app/models/progress_file.h"
#include "app/models/sel_item.h"
#include "app/request/async_task.h"
#include "app/system_setting/tools/text_print.h"
#include "app/system_setting/tools/tools_rules.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

class QTimer;
class QWidget;

namespace molv {

class DownloadProgressRun;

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
    ~ToolsState() override;

    // Reads the two configurations and the file type choices.
    void initState();
    void getFileParam();
    void getFunctionParam();
    // The widget whose navigator shows the progress dialog; none: the application's navigator.
    void setContext(QWidget* context) { context_ = context; }

    // -- stored files --
    const nlohmann::ordered_json& fileConfig() const { return fileConfig_; }
    const nlohmann::ordered_json& functionConfig() const { return functionConfig_; }
    bool fileManageShown() const { return fileManageShown_; }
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
    void setChosenCharacterSet(const QString& value);
    // The rows of the last download's dialog, emptied by its close control.
    const QList<ProgressFile>& progressList() const { return progressList_; }
    bool isBusy() const { return busy_; }

    bool checkPrintIsPos(const QString& type) const;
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
    QCoro::Task<void> downFileManage();
    // One printer's download request; never throws: a failure gives an empty code list.
    static QCoro::Task<SinglePrinterTaskResult> downAsyncTask(SinglePrinterTaskParams params);
    // The end of a run: the list read again (only while the page lives and printers are selected)
    // and the restart of the run's printers that still have a handle.
    static QCoro::Task<void> getALlAndRestart(QPointer<ToolsState> state, QString section, QString listName,
                                              bool isRestart, QList<qint64> ids);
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
    QCoro::Task<void> getSendTask();
    static QCoro::Task<SinglePrinterTaskResult> sendAsyncTask(SinglePrinterTaskParams params);
    QCoro::Task<void> readData();
    void stopCommand();
    void clearData();

signals:
    void changed();

private:
    // The one printer's handle and the chosen file of a list (for a receipt printer's images also
    // its key, 0-99); none, after the toast that says why, when there is nothing to act on.
    struct SelectedFile {
        QString handle;
        QString name;
        std::optional<int> posKey;
    };
    std::optional<SelectedFile> selectedFile(const QString& listName) const;
    std::optional<QString> firstHandle() const;
    bool manyPrinters() const;
    void showCustomDialog(const tools_rules::FileKind& kind, QList<qint64> ids);
    void onFiring();
    // The payload of the data text in the current format; none (with a toast) for bad hex input.
    std::optional<QString> payload(bool toast) const;
    void writeDone(); // a printer's send task ended its write
    static ToolsState* byToken(quint64 token);

    quint64 token_ = 0;
    QPointer<QWidget> context_;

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
    bool batchRunning_ = false;
    QString loadingMode_ = QStringLiteral("gbk");
    QList<SelItem> loadingModeChoices_;
};

} // namespace molv
