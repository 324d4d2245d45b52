// The basic settings page ("basicSet"): one frame holding the settings form of the current model
// and the page's button row, drawn from its BasicSetState; the page is built again only for another
// language or scale.
#pragma once
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_button_group.h"
#include "app/widgets/dynamic_form/dynamic_form_screen.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace molv {

class BasicSetState;

class BasicSet : public QWidget {
    Q_OBJECT
public:
    explicit BasicSet(QWidget* parent = nullptr);
    ~BasicSet() override;

    BasicSetState* state() const { return state_; }
    DynamicFormScreen* form() const { return form_; }
    InsButtonGroup* buttonGroup() const { return buttonGroup_; }
    InsButton* button(const QString& key) const;

private:
    void build();
    // The page's widgets again over the state as it stands.
    void redraw();
    void showState();
    QWidget* buildForm();
    QList<QWidget*> makeButtons() const;
    void rebuildButtons();

    BasicSetState* state_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<DynamicFormScreen> form_;
    QPointer<InsButtonGroup> buttonGroup_;
};

} // namespace molv
