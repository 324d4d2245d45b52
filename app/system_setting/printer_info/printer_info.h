// The printer information page ("printerInfo"): the read-only information form with "readInfo"
// and the editable status box with "readStatus", drawn from its PrinterInfoState; the page is built
// again only for another configuration, language or scale.
#pragma once
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace molv {

class PrinterInfoState;

class PrinterInfo : public QWidget {
    Q_OBJECT
public:
    explicit PrinterInfo(QWidget* parent = nullptr);
    ~PrinterInfo() override;

    PrinterInfoState* state() const { return state_; }
    DynamicFormScreen* form() const { return form_; }
    QPlainTextEdit* statusBox() const { return statusBox_; }
    InsButton* readInfoButton() const { return readInfo_; }
    InsButton* readStatusButton() const { return readStatus_; }

private:
    void rebuild();
    void showState();
    void showStatus();
    QWidget* buildPrinterInfo();
    QWidget* buildPrinterStatus();

    PrinterInfoState* state_ = nullptr;
    nlohmann::ordered_json drawnConfig_; // the configuration the page was built from
    QScrollArea* scroll_ = nullptr;
    QPointer<DynamicFormScreen> form_;
    QPointer<QPlainTextEdit> statusBox_;
    QPointer<InsButton> readInfo_;
    QPointer<InsButton> readStatus_;
};

} // namespace molv
