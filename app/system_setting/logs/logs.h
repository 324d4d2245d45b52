// The logs page (menu entry "logs", `Logs`): the title and the operation log's lines, oldest first,
// over LogsState. Made anew each time it is shown, so entries written meanwhile appear then.
#pragma once
#include "app/system_setting/logs/logs_state.h"

#include <QWidget>

class QLabel;
class QListView;
class QVBoxLayout;

namespace molv {

class LogsListModel;

class Logs : public QWidget {
    Q_OBJECT
public:
    explicit Logs(QWidget* parent = nullptr);

    LogsState* state() const { return state_; }
    QLabel* title() const { return title_; }
    QListView* list() const { return list_; }

private:
    QLabel* buildTitle();
    QListView* buildSliverList();
    void rescale();
    void retranslate();

    LogsState* state_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    LogsListModel* model_ = nullptr;
    QLabel* title_ = nullptr;
    QListView* list_ = nullptr;
};

} // namespace molv
