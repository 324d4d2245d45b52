// The tools page ("adminTools"): a thin view over ToolsState, made anew each time the shell shows
// it: the instruction-test panel and, for one selected printer, the stored files.
#pragma once
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace molv {

class ToolsState;

class Tools : public QWidget {
    Q_OBJECT
public:
    explicit Tools(QWidget* parent = nullptr);
    ToolsState* state() const { return state_; }
    // Builds the content again from the state (also after each change the state reports).
    void build();

private:
    QWidget* buildIntroTest();
    QWidget* buildFileManage();
    void scheduleBuild();

    ToolsState* state_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    bool buildPending_ = false;
};

} // namespace molv
