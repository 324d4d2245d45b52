// The configuration-driven settings form on screen: one row per visible field (label, editor,
// description, and the row buttons), drawn from its DynamicFormScreenState. A value updates its
// editor; the rows are built again only when the set of rows changes, once per event-loop turn.
// The page owns the form data and talks to the state; the form shows the state's reports.
#pragma once
#include "app/widgets/dynamic_form/dynamic_form_screen_state.h"
#include "platform/engine/next_turn.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class QGridLayout;
class QVBoxLayout;
class QLabel;

namespace molv {

class InsButton;

struct DynamicFormScreenOptions {
    QList<FormFieldModel> fields;
    std::shared_ptr<FormData> formData; // the page's map; the form changes it in place
    bool allReadOnly = false;
    bool perItemButtons = false;
    DynamicFormScreenState::ChangeCallback onChange;
    // A state the page keeps across rebuilds of its view (not owned; fields, form data and
    // onChange above are then the state's own).
    DynamicFormScreenState* state = nullptr;
};

class DynamicFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit DynamicFormScreen(DynamicFormScreenOptions options, QWidget* parent = nullptr);

    DynamicFormScreenState* state() const { return state_; }
    // Builds the rows again now.
    void rebuild();
    // Shows the state now: new rows where the set of rows changed, the same widgets otherwise.
    void refresh();

    // The parts of the rows now shown, by field key.
    QStringList visibleKeys() const { return rows_.keys(); }
    QWidget* editor(const QString& key) const;
    InsButton* settingButton(const QString& key) const;
    InsButton* readButton(const QString& key) const;
    InsButton* scanWifiButton(const QString& key) const;
    int labelColumnWidth() const { return labelWidth_; }

    QLabel* label(const QString& key) const;
    // The row's description; none for a row without one.
    QLabel* description(const QString& key) const;

    // Where the focus is in the rows: the row, which of its focus targets, and the caret and
    // selection of a line edit. None when the focus is outside the rows.
    struct FocusSpot {
        QString key;
        int target = -1;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    std::optional<FocusSpot> focusSpot() const;
    // Gives the focus to that place of the rows, where they still have it (another form of the
    // same state may hand it over).
    void restoreFocus(const FocusSpot& spot);

signals:
    // The rows were built again.
    void rebuilt();

private:
    struct Row {
        QPointer<QLabel> label;
        QPointer<QWidget> editor;
        QPointer<QLabel> description;
        bool readOnly = false;
        QPointer<InsButton> setting;
        QPointer<InsButton> read;
        QPointer<InsButton> scanWifi;
    };
    QWidget* initView(const FormFieldModel& field, bool readOnly);
    void addRow(QGridLayout* grid, int line, const FormFieldModel& field, Row& row);
    void showMark(const QString& key);
    // What the rows are made of; a difference needs new rows, anything else is shown in place.
    QStringList rowShape() const;
    void scheduleRefresh();
    void showValue(const QString& key);
    void refreshRow(const QString& key);
    static QList<QWidget*> focusTargets(const Row& row);
    std::optional<FocusSpot> takeFocus();

    DynamicFormScreenOptions options_;
    QPointer<DynamicFormScreenState> state_; // a page's state may go before its form
    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> content_;
    QHash<QString, Row> rows_;
    QStringList shape_;
    NextTurn refreshTurn_{this, [this] { refresh(); }};
    int labelWidth_ = 0;
};

} // namespace molv
