// The help page: the version, the language switch, the application update with its progress bar and
// the configuration update. Draws HelpLogsState again whenever it changes.
#pragma once
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/select_widget.h"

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
    QProgressBar* progressBar() const { return progressBar_; }
    // The texts the page shows, in order (tests).
    QStringList shownTexts() const;

private:
    void rebuild();
    QWidget* buildAbout();
    QWidget* buildLanguage();
    QWidget* buildUpdate();
    QWidget* buildConfigUpdate();

    HelpLogsState* state_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<SelectWidget> languageSelect_;
    QPointer<InsButton> settingButton_;
    QPointer<InsButton> updateButton_;
    QPointer<QProgressBar> progressBar_;
};

} // namespace molv
