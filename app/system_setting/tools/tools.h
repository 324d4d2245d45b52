// The tools page ("adminTools"): a thin view over ToolsState, made anew each time the shell shows
// it: the instruction-test panel and, for one selected printer, the stored files.
#pragma once
#include "platform/engine/next_turn.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace molv {

class ToolsState;

class Tools : public QWidget {
    Q_OBJECT
public:
    explicit Tools(QWidget* parent = nullptr);
    ~Tools() override;
    ToolsState* state() const { return state_; }
    // Brings the content up to date with the state (once per event-loop turn after a change of what
    // is shown): the instruction test is updated in place, so that its fields keep focus, caret and
    // selection and a large data text is not laid out again; the stored files are drawn again when
    // what they show has changed. A change of values only (valuesChanged) updates the fields.
    void build();
    // The whole content anew, at the window's current scale.
    void buildContent();

private:
    struct IntroTest;
    struct FilesShown;
    QWidget* buildIntroTest();
    void showIntroTest();
    void showValues();
    QWidget* buildFileManage();
    FilesShown filesShown() const;
    void scheduleBuild();
    void scheduleValues();

    ToolsState* state_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    std::unique_ptr<IntroTest> intro_;
    QPointer<QWidget> fileManage_;
    std::unique_ptr<FilesShown> filesShown_;
    NextTurn buildTurn_{this, [this] { build(); }};
    NextTurn valuesTurn_{this, [this] { showValues(); }};
};

} // namespace molv
