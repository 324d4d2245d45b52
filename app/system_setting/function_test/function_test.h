// The function test page: the configured function buttons, and the text print test with its
// language choice. Draws FunctionTestState and shows its results in the result dialog.
#pragma once
#include "app/system_setting/function_test/function_test_state.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;

namespace molv {

class InsButton;
class SelectWidget;

class FunctionTest : public QWidget {
    Q_OBJECT
public:
    explicit FunctionTest(QWidget* parent = nullptr);
    // A page over a given configuration (tests).
    FunctionTest(nlohmann::ordered_json functionConfig, QWidget* parent);

    static constexpr int kMaxTestTextLength = 500;

    FunctionTestState* state() const { return state_; }
    const QList<InsButton*>& functionButtons() const { return functionButtons_; }
    QPlainTextEdit* textField() const { return textField_; }
    QLabel* counter() const { return counter_; }
    QCheckBox* languageBox() const { return languageBox_; }
    SelectWidget* languageSelect() const { return languageSelect_; }
    InsButton* sendButton() const { return sendButton_; }

private:
    void build();
    void buildContent();
    QWidget* buildFunction();
    QWidget* buildTextPrintTest();
    void textEdited();
    void showState();
    void showResults(const QList<InfoGroupItem>& groups);

    FunctionTestState* state_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QList<InsButton*> functionButtons_;
    QPlainTextEdit* textField_ = nullptr;
    QLabel* counter_ = nullptr;
    QCheckBox* languageBox_ = nullptr;
    SelectWidget* languageSelect_ = nullptr;
    InsButton* sendButton_ = nullptr;
};

} // namespace molv
