#include "app/widgets/dynamic_form/dynamic_form_screen.h"

#include "app/widgets/controls/info_list.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_input.h"
#include "app/widgets/controls/ins_radio_group.h"
#include "app/widgets/controls/line_breaks.h"
#include "app/widgets/controls/segmented_input.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/dialog/alert_dialog.h"
#include "app/widgets/dynamic_form/buzzer_value.h"
#include "app/widgets/report/report_binder.h"
#include "platform/engine/detach.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

namespace molv {
namespace {

using Json = nlohmann::ordered_json;
using dynamic_form::valueText;

constexpr int kButtonWidth = 75;
constexpr int kEditorWidth = 230;
// A narrow page narrows the text boxes and drop-downs to this before anything leaves the page.
constexpr int kEditorMinWidth = 150;
constexpr int kDescriptionWidth = 150;
constexpr int kSettingColumn = 4;
constexpr int kReadColumn = 5;

// A row's label asks for the width of the longest label, so that it stands on one line where the
// page has room; on a narrow page the grid gives it less and it wraps into more lines.
class RowLabel : public QLabel {
public:
    explicit RowLabel(int preferredWidth) : preferredWidth_(preferredWidth) {}
    QSize sizeHint() const override {
        return {preferredWidth_, qMax(minimumHeight(), heightForWidth(preferredWidth_))};
    }

private:
    int preferredWidth_;
};

// A row's description asks for the width its text needs in one line, up to the column's 150, so
// that it stands whole where the row has room; on a narrow page it wraps into more lines.
class RowDescription : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        const int oneLine = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 1;
        const int width = std::min(maximumWidth(), std::max(minimumSizeHint().width(), oneLine));
        return {width, std::max(minimumHeight(), heightForWidth(width))};
    }
};

// The index of the choice whose value equals the form value; none when no choice does.
QVariant choiceIndex(const QList<FormChoice>& choices, const Json& value) {
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].value == value) return i;
    return QVariant();
}

QList<SelItem> selItems(const QList<FormChoice>& choices) {
    QList<SelItem> items;
    for (int i = 0; i < choices.size(); ++i) items.append(SelItem{choices[i].label, i});
    return items;
}

QFont rowFont() {
    QFont font;
    font.setPixelSize(14);
    return font;
}

InsButton* rowButton(const QString& key, std::function<void()> onPressed) {
    InsButtonOptions o;
    o.label = key;
    o.translate = true;
    o.fontSize = 14;
    o.minWidth = kButtonWidth;
    o.height = 30;
    o.onPressed = std::move(onPressed);
    return new InsButton(o);
}

} // namespace

DynamicFormScreen::DynamicFormScreen(DynamicFormScreenOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    if (!options_.formData) options_.formData = std::make_shared<FormData>();
    state_ = options_.state ? options_.state
                            : new DynamicFormScreenState(options_.fields, options_.formData, options_.onChange, this);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Every form that draws a state shows what it reports: the pages that keep their states across
    // redraws get the toasts, the overlay and the result dialogs from here.
    bindReports(state_->reports(), this);
    connect(state_, &DynamicFormScreenState::readFailuresReported, this,
            [this](const QList<InfoItem>& rows) { showCustomDialog(this, new InfoList(rows)); });
    connect(state_, &DynamicFormScreenState::writeFailuresReported, this,
            [this](const QList<InfoGroupItem>& groups) { showCustomDialog(this, new InfoGroup(groups)); });
    connect(state_, &DynamicFormScreenState::changed, this, &DynamicFormScreen::scheduleRefresh);
    // A read may bring limits and a description with the value: the whole row is shown again.
    connect(state_, &DynamicFormScreenState::valueChanged, this, &DynamicFormScreen::refreshRow);
    rebuild();
}

QStringList DynamicFormScreen::rowShape() const {
    QStringList shape{QString::number(std::ceil(dynamic_form::getLabelMaxWidth(state_->fields())))};
    for (const FormFieldModel& f : state_->fields()) {
        if (f.hidden) continue;
        QString row = f.key + u'|' + f.type + u'|' + f.label + u'|' + QString::number(f.required) +
                      QString::number(f.description.isEmpty()) +
                      QString::number(f.paramName.contains(QStringLiteral("WIFI名称"))) +
                      QString::number(state_->offersSetting(f, options_.perItemButtons)) +
                      QString::number(state_->offersRead(f, options_.perItemButtons));
        for (const FormChoice& c : f.hashList) row += u'|' + c.label;
        shape.append(row);
    }
    return shape;
}

// Several changes in one turn (a chain of bindings) cost one look at the rows.
void DynamicFormScreen::scheduleRefresh() {
    refreshTurn_.request();
}

void DynamicFormScreen::refresh() {
    refreshTurn_.cancel();
    if (!state_) return;
    if (rowShape() != shape_) {
        rebuild();
        return;
    }
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) refreshRow(it.key());
}

void DynamicFormScreen::showValue(const QString& key) {
    const FormFieldModel* f = state_->field(key);
    if (!f || !rows_.contains(key)) return;
    QWidget* editor = rows_[key].editor;
    const Json value = state_->formData().value(key, Json());
    if (auto* input = qobject_cast<InsInput*>(editor)) {
        input->setValue(valueText(value));
    } else if (auto* select = qobject_cast<SelectWidget*>(editor)) {
        select->setValue(choiceIndex(f->hashList, value));
    } else if (auto* radios = qobject_cast<InsRadioGroup*>(editor)) {
        radios->setValue(choiceIndex(f->hashList, value));
    } else if (auto* boxes = qobject_cast<SegmentedInput*>(editor)) {
        if (boxes->joined() != valueText(value)) boxes->setValue(valueText(value));
    }
    showMark(key);
}

// The row as the state now has it, with the same widgets: value, limits, description, read-only.
void DynamicFormScreen::refreshRow(const QString& key) {
    const FormFieldModel* f = state_->field(key);
    if (!f || !rows_.contains(key)) return;
    Row& row = rows_[key];
    const QString description = line_breaks::keepTogether(f->description);
    if (row.description && row.description->text() != description) row.description->setText(description);
    if (auto* input = qobject_cast<InsInput*>(row.editor.data())) {
        input->setBounds(f->minValue ? std::optional<qint64>(*f->minValue) : std::nullopt,
                         f->maxValue ? std::optional<qint64>(*f->maxValue) : std::nullopt);
    }
    const bool readOnly = options_.allReadOnly || f->isReadOnly || state_->isWriting();
    if (readOnly != row.readOnly) {
        row.readOnly = readOnly;
        if (auto* input = qobject_cast<InsInput*>(row.editor.data()))
            input->setReadOnly(readOnly);
        else if (auto* select = qobject_cast<SelectWidget*>(row.editor.data()))
            select->setDisabled(readOnly);
        else if (auto* radios = qobject_cast<InsRadioGroup*>(row.editor.data()))
            radios->setReadOnly(readOnly);
        else if (auto* boxes = qobject_cast<SegmentedInput*>(row.editor.data()))
            boxes->setReadOnly(readOnly);
    }
    showValue(key);
}

QWidget* DynamicFormScreen::editor(const QString& key) const {
    return rows_.contains(key) ? rows_[key].editor.data() : nullptr;
}
InsButton* DynamicFormScreen::settingButton(const QString& key) const {
    return rows_.contains(key) ? rows_[key].setting.data() : nullptr;
}
InsButton* DynamicFormScreen::readButton(const QString& key) const {
    return rows_.contains(key) ? rows_[key].read.data() : nullptr;
}
InsButton* DynamicFormScreen::scanWifiButton(const QString& key) const {
    return rows_.contains(key) ? rows_[key].scanWifi.data() : nullptr;
}

QLabel* DynamicFormScreen::label(const QString& key) const {
    return rows_.contains(key) ? rows_[key].label.data() : nullptr;
}
QLabel* DynamicFormScreen::description(const QString& key) const {
    return rows_.contains(key) ? rows_[key].description.data() : nullptr;
}

// Every widget of the row in the order it was made, which a rebuild repeats, focusable now or not.
QList<QWidget*> DynamicFormScreen::focusTargets(const Row& row) {
    QList<QWidget*> targets;
    if (row.editor) targets << row.editor << row.editor->findChildren<QWidget*>();
    for (QWidget* button :
         {static_cast<QWidget*>(row.setting), static_cast<QWidget*>(row.read), static_cast<QWidget*>(row.scanWifi)})
        if (button) targets.append(button);
    return targets;
}

std::optional<DynamicFormScreen::FocusSpot> DynamicFormScreen::focusSpot() const {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !content_ || !content_->isAncestorOf(focused)) return std::nullopt;
    std::optional<FocusSpot> spot;
    for (auto it = rows_.cbegin(); it != rows_.cend() && !spot; ++it) {
        const int target = int(focusTargets(*it).indexOf(focused));
        if (target < 0) continue;
        spot = FocusSpot{it.key(), target};
        if (auto* line = qobject_cast<QLineEdit*>(focused)) {
            spot->cursor = line->cursorPosition();
            spot->selectionStart = line->selectionStart();
            spot->selectionLength = int(line->selectedText().size());
        }
    }
    return spot;
}

// Taken from the rows before they go: a hidden focus widget would hand the focus on to the next
// one, and a scroll area around the form would scroll to that one.
std::optional<DynamicFormScreen::FocusSpot> DynamicFormScreen::takeFocus() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !content_ || !content_->isAncestorOf(focused)) return std::nullopt;
    std::optional<FocusSpot> spot = focusSpot();
    focused->clearFocus();
    return spot;
}

void DynamicFormScreen::restoreFocus(const FocusSpot& spot) {
    if (!rows_.contains(spot.key)) return;
    QWidget* target = focusTargets(rows_[spot.key]).value(spot.target);
    if (!target || !target->isEnabled() || target->focusPolicy() == Qt::NoFocus) return;
    target->setFocus(Qt::OtherFocusReason);
    auto* line = qobject_cast<QLineEdit*>(target);
    if (!line) return;
    if (spot.selectionStart < 0 || spot.selectionLength == 0) {
        line->setCursorPosition(spot.cursor);
    } else if (spot.cursor == spot.selectionStart) {
        // Selected towards the start: the caret stands at the selection's start.
        line->setSelection(spot.selectionStart + spot.selectionLength, -spot.selectionLength);
    } else {
        line->setSelection(spot.selectionStart, spot.selectionLength);
    }
}

void DynamicFormScreen::rebuild() {
    shape_ = rowShape();
    const std::optional<FocusSpot> focus = takeFocus();
    // The old rows may be inside the call that asked for this rebuild (a drop-down's choice).
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    rows_.clear();
    content_ = new QWidget(this);
    // One grid for all rows, so that editors, descriptions and buttons stand in columns.
    auto* grid = new QGridLayout(content_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    labelWidth_ = static_cast<int>(std::ceil(dynamic_form::getLabelMaxWidth(state_->fields()))) + 6;
    int line = 0;
    for (const FormFieldModel& f : state_->fields()) {
        if (f.hidden) continue;
        Row row;
        addRow(grid, line++, f, row);
        rows_.insert(f.key, row);
        showMark(f.key);
    }
    // The Set column is as wide as its buttons: a form without them (a section set as a whole) lends
    // it to its editors.
    grid->setColumnStretch(kReadColumn + 1, 1);
    layout_->addWidget(content_);
    if (isVisible()) content_->show();
    if (focus) restoreFocus(*focus);
    emit rebuilt();
}

void DynamicFormScreen::showMark(const QString& key) {
    const FormFieldModel* f = state_->field(key);
    QLabel* label = this->label(key);
    if (!f || !label) return;
    const bool missing = state_->isMarkedMissing(key);
    if (label->property("missing").toBool() == missing && !label->text().isEmpty()) return;
    // A required field that the last write found empty stands out in red until it has a value.
    QString html;
    if (f->required) html += QStringLiteral("<span style=\"color:#ff0000\">*</span>&nbsp;");
    const QString text = line_breaks::keepTogether(f->label + QStringLiteral("：")).toHtmlEscaped();
    html += missing ? QStringLiteral("<span style=\"color:#ff0000\">") + text + QStringLiteral("</span>") : text;
    label->setText(html);
    label->setProperty("missing", missing);
}

void DynamicFormScreen::addRow(QGridLayout* grid, int line, const FormFieldModel& f, Row& row) {
    auto* label = new RowLabel(labelWidth_);
    label->setFont(rowFont());
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setWordWrap(true);
    label->setMinimumHeight(30);
    grid->addWidget(label, line, 0);
    row.label = label;

    const bool readOnly = options_.allReadOnly || f.isReadOnly || state_->isWriting();
    row.readOnly = readOnly;
    row.editor = initView(f, readOnly);
    // A row without a description lends its cell to a wide editor (a radio group's choices side by
    // side), so that one row does not push every row's buttons to the right.
    grid->addWidget(row.editor, line, 1, 1, f.description.isEmpty() ? 2 : 1, Qt::AlignLeft | Qt::AlignVCenter);

    // A row without a description has no label in that cell: an empty one would lie over the
    // editor that took the cell, and take its clicks.
    if (!f.description.isEmpty()) {
        auto* description = new RowDescription(line_breaks::keepTogether(f.description));
        description->setFont(rowFont());
        description->setWordWrap(true);
        // At most 150 wide; on a narrow page the description wraps into more lines, so that the
        // row's buttons stay on the page.
        description->setMaximumWidth(kDescriptionWidth);
        description->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        grid->addWidget(description, line, 2);
        row.description = description;
    }

    const QString key = f.key;
    DynamicFormScreenState* state = state_;
    if (f.paramName.contains(QStringLiteral("WIFI名称"))) {
        row.scanWifi = rowButton(QStringLiteral("scanWifi"), [state, key] { detach(state->scanWifi(key)); });
        grid->addWidget(row.scanWifi, line, 3);
    }
    if (state_->offersSetting(f, options_.perItemButtons)) {
        row.setting = rowButton(QStringLiteral("setting"), [state, key] { detach(state->settingItem(key)); });
        grid->addWidget(row.setting, line, kSettingColumn);
    }
    if (state_->offersRead(f, options_.perItemButtons)) {
        row.read = rowButton(QStringLiteral("read"), [state, key] { detach(state->readItem(key)); });
        grid->addWidget(row.read, line, kReadColumn);
    }
}

QWidget* DynamicFormScreen::initView(const FormFieldModel& f, bool readOnly) {
    DynamicFormScreenState* state = state_;
    const QString key = f.key;
    const Json value = state_->formData().value(key, Json());
    const QString shown = valueText(value);

    if (f.type == QLatin1String("input") || f.type == QLatin1String("inputNumber") ||
        f.type == QLatin1String("password")) {
        InsInputOptions o;
        o.value = shown;
        o.type = f.type;
        if (f.maxLength) o.maxLength = *f.maxLength;
        if (f.maxValue) o.max = *f.maxValue;
        if (f.minValue) o.min = *f.minValue;
        o.width = kEditorWidth;
        o.minWidth = kEditorMinWidth;
        o.readOnly = readOnly;
        auto* input = new InsInput(o);
        const bool number = f.type == QLatin1String("inputNumber");
        input->setOnChanged([this, input, key, number](const QString& text) {
            state_->setValue(key, number && text == QLatin1String("-") ? std::string() : text.toStdString());
            // A correction on leaving is shown as it is stored.
            input->setValue(text);
            showMark(key);
        });
        return input;
    }
    if (f.type == QLatin1String("select")) {
        SelectWidgetOptions o;
        o.items = selItems(f.hashList);
        o.value = choiceIndex(f.hashList, value);
        o.width = kEditorWidth;
        o.minWidth = kEditorMinWidth;
        o.height = 35;
        o.disabled = readOnly;
        const QList<FormChoice> choices = f.hashList;
        o.onChanged = [state, key, choices](const QVariant& index) {
            const int i = index.toInt();
            if (i >= 0 && i < choices.size()) state->choose(key, choices[i].value);
        };
        return new SelectWidget(o);
    }
    if (f.type == QLatin1String("radioGroup")) {
        const QList<FormChoice> choices = f.hashList;
        return new InsRadioGroup(selItems(choices), choiceIndex(choices, value), readOnly,
                                 [state, key, choices](const QString& index) {
                                     const int i = index.toInt();
                                     if (i < 0 || i >= choices.size()) return;
                                     // A radio group reports its choice as text.
                                     state->setValue(key, valueText(choices[i].value).toStdString());
                                     emit state->changed();
                                 });
    }
    const auto storeText = [this, key](const QString& text) {
        state_->setValue(key, text.toStdString());
        showMark(key);
    };
    if (f.type == QLatin1String("ip")) return new InsIpInput(shown, QStringLiteral("."), readOnly, storeText);
    if (f.type == QLatin1String("mac")) return new InsMacInput(shown, QStringLiteral(":"), readOnly, storeText);
    auto* empty = new QWidget;
    empty->setFixedSize(kEditorWidth, 35);
    return empty;
}

} // namespace molv
