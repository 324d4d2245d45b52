// The advanced page ("advancedSet"): a thin view over AdvancedSetState, one panel per offered kind
// of download, each a file field, the file choice and the kind's action button.
#pragma once
#include "app/system_setting/advanced_set/advanced_set_rules.h"
#include "app/widgets/operator_place.h"
#include "platform/engine/next_turn.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace molv {

class AdvancedSetState;
class InsButton;

class AdvancedSet : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedSet(QWidget* parent = nullptr);
    AdvancedSetState* state() const { return state_; }
    // Builds the content again from the state (at the start, on a new language or scale); a chosen
    // file and the busy state are shown in place.
    void build();

private:
    QWidget* printerFirmware();
    QWidget* wifiFirmware();
    QWidget* fontUpdate();
    QWidget* webFileDownload();
    QWidget* panel(advanced_set_rules::Kind kind);
    void scheduleBuild();
    void showPath(int kind);
    void showBusy();
    void applyBusy();

    // The buttons with what a press does; inert (no handler) while the state is busy.
    struct Button {
        QPointer<InsButton> button;
        std::function<void()> onPressed;
    };
    QList<Button> buttons_;
    AdvancedSetState* state_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    // A build on the next turn keeps the operator's focus and scroll place as one at once does.
    NextTurn buildTurn_{this, [this] { operator_place::keepAcross(this, [this] { build(); }); }};
    NextTurn busyTurn_{this, [this] { applyBusy(); }};
};

} // namespace molv
