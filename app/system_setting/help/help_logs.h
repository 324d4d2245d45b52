// The help page: the version, the language switch, the application update with its progress bar and
// the configuration update. Draws HelpLogsState again when what it shows changes, moves the one
// progress bar in place on a progress report and shows the state's notices.
#pragma once
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/operator_place.h"
#include "platform/engine/jobs.h"
#include "platform/engine/next_turn.h"

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

class QScrollArea;

namespace molv {

class HelpLogsState;

class HelpLogs : public QWidget {
    Q_OBJECT
public:
    explicit HelpLogs(QWidget* parent = nullptr);

    HelpLogsState* state() const { return state_; }
    SelectWidget* languageSelect() const { return languageSelect_; }
    InsButton* settingButton() const { return settingButton_; }
    // Null while no update is offered.
    InsButton* updateButton() const { return updateButton_; }
    // Null while no download runs.
    QProgressBar* progressBar() const { return barShown_ ? progressBar_.data() : nullptr; }
    // The texts the page shows, in order (tests).
    QStringList shownTexts() const;

private:
    // Redraws once the event loop turns, however often the state changed meanwhile.
    void scheduleRebuild();
    void rebuild();
    void showProgress(double progress);
    QWidget* buildAbout();
    QWidget* buildLanguage();
    QWidget* buildUpdate();
    QWidget* buildConfigUpdate();

    HelpLogsState* state_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<SelectWidget> languageSelect_;
    QPointer<InsButton> settingButton_;
    QPointer<InsButton> updateButton_;
    QPointer<QProgressBar> progressBar_; // made with the update panel, shown while a download runs
    bool barShown_ = false;
    // A build on the next turn keeps the operator's focus and scroll place as one at once does.
    NextTurn rebuildTurn_{this, [this] { operator_place::keepAcross(this, [this] { rebuild(); }); }};
    // Every press of "configUpdate" runs its download to the end.
    Jobs configDownloads_{Jobs::Policy::EveryResult};
};

} // namespace molv
