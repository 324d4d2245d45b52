// The advanced page ("advancedSet"): a thin view over AdvancedSetState, one panel per offered kind
// of download, each a file field, the file choice and the kind's action button.
#pragma once
#include "app/system_setting/advanced_set/advanced_set_rules.h"

#include <QWidget>

class QScrollArea;

namespace molv {

class AdvancedSetState;

class AdvancedSet : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedSet(QWidget* parent = nullptr);
    AdvancedSetState* state() const { return state_; }
    // Builds the content again from the state (also after each change the state reports).
    void build();

private:
    QWidget* printerFirmware();
    QWidget* wifiFirmware();
    QWidget* fontUpdate();
    QWidget* webFileDownload();
    QWidget* panel(advanced_set_rules::Kind kind);
    void scheduleBuild();

    AdvancedSetState* state_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    bool buildPending_ = false;
};

} // namespace molv
