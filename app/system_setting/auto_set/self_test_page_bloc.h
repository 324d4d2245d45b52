// The self-test page dialog's state component: "read" asks the first selected printer for its
// self-test page (do "disp_configuration"), "save" writes the text shown to a .txt file.
#pragma once
#include "app/tool/reports.h"
#include "platform/core/bloc.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace molv {

struct SelfTestPageState {
    QString readTestPageValue;

    // A state with this text; prints the change to the console.
    SelfTestPageState copyWith(const QString& text) const;
    bool operator==(const SelfTestPageState&) const = default;
};

struct ReadTestPageValue;
struct SaveInformationToFile;

struct SelfTestPageEvent {
    static ReadTestPageValue readTestPageValue();
    static SaveInformationToFile saveInformationToFile();
};
struct ReadTestPageValue : SelfTestPageEvent {};
struct SaveInformationToFile : SelfTestPageEvent {};

class SelfTestPageBloc : public Bloc<SelfTestPageState> {
    Q_OBJECT
public:
    // The self-test page command, do "disp_configuration" framed for the printer.
    static constexpr const char* kDispConfigurationHex = "1b 1c 26 20 56 31 20 64 6f 20 22 64 69 73 70 5f 63 6f 6e 66 "
                                                         "69 67 75 72 61 74 69 6f 6e 22 0d 0a";

    explicit SelfTestPageBloc(QObject* parent = nullptr);

    const Reports* reports() const { return &reports_; }

    // What the handlers start; a task that ends after the component went changes nothing.
    QCoro::Task<void> readTestPage();
    QCoro::Task<void> saveInformation();

    // The reply's hex bytes as text, one character per byte; nothing when a part is not one byte of hex.
    static std::optional<QString> pageText(const QString& hex);
    // The path the text is written to: ".txt" appended unless it ends so (case counts).
    static QString txtPath(const QString& chosen);

private:
    void onReadTestPageValue(const ReadTestPageValue& event);
    void onSaveInformationToFile(const SaveInformationToFile& event);

    Reports reports_;
    Jobs reads_;
    Jobs saves_;
};

} // namespace molv
