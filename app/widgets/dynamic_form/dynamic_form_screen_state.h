// What the configuration-driven settings form does, without its widgets: the fields and the
// page's form data, reading every field (or one) from the first selected printer, showing and
// hiding bound fields, collecting what the operator changed and writing it to every selected
// printer. The view (DynamicFormScreen) draws it: a value that arrives updates its editor
// (`valueChanged`), `changed` asks it to look again (and to rebuild where the rows differ).
#pragma once
#include "app/models/param_result.h"
#include "app/tool/reports.h"
#include "app/widgets/controls/info_item.h"
#include "app/widgets/dynamic_form/form_field_model.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv {

// Field key to value; an absent key has no value, null is "none". Values stay as JSON so that a
// choice's number 1 and text "1" remain different.
using FormData = QMap<QString, nlohmann::ordered_json>;

class DynamicFormScreenState : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using ChangeCallback = std::function<void(const FormFieldModel& field, const Json& value)>;

    // One printer's write: everything the task needs travels with it, so a task outlives the form.
    struct PrinterWrite {
        qint64 id = 0;
        QList<Json> items; // {"value", "key", "source"}
        QStringList buzzerChildList;
        FormData formData; // as it was when the items were collected
        bool showsMillimetres = false; // the form shows lengths in millimetres
    };
    struct PrinterWriteResult {
        qint64 id = 0;
        QList<Result> failures;
        bool stopped = false; // the task ended early: what it had not reported was not written either
    };

    DynamicFormScreenState(QList<FormFieldModel> fields, std::shared_ptr<FormData> formData,
                           ChangeCallback onChange = {}, QObject* parent = nullptr);

    // A new field list (another locale, another model's form): the buzzer grouping follows it, and
    // the bound fields are shown or hidden by the values the form holds, which stay as they are.
    void setFields(QList<FormFieldModel> fields);
    const QList<FormFieldModel>& fields() const { return fields_; }
    const FormFieldModel* field(const QString& key) const;
    FormData& formData() { return *formData_; }
    const FormData& oldValues() const { return oldValues_; }
    const QStringList& buzzerChildList() const { return buzzerChildList_; }
    const QString& buzzerKey() const { return buzzerKey_; }
    bool isItemReading() const { return itemReads_.isRunning(); }
    // True while a write batch runs; the view keeps the editors read-only meanwhile.
    bool isWriting() const { return writes_.isRunning(); }
    // Notices and the end of the read's or write's busy phase; the view that draws the form shows them.
    const Reports* reports() const { return &reports_; }

    // The row buttons a field gets.
    bool offersSetting(const FormFieldModel& field, bool perItemButtons) const;
    bool offersRead(const FormFieldModel& field, bool perItemButtons) const;

    // Each value read is applied as it arrives. The task ends with the read.
    QCoro::Task<void> readData(bool single = false, QString key = {});
    static QCoro::Task<Result> makeFormItemTask(QString handle, Json item, Type type, bool clearBuffer);
    // Shows and hides the fields bound to this one. Throws for an old value of a shown number
    // field that is not a whole number.
    void handleChange(const QString& key);

    // On a missing required value: the toast, the missing fields marked, nothing collected.
    std::optional<QList<Json>> submit();
    // A required field that the last submit found empty and that is still empty.
    bool isMarkedMissing(const QString& key) const;
    std::optional<QList<Json>> submitSpecifiedItem(QString key);
    QCoro::Task<void> writeData(QList<Json> items);
    void reset();
    // Values from elsewhere (an import file) merged into the form data, shown as they are.
    void mergeValues(const FormData& values);
    static QCoro::Task<PrinterWriteResult> makeSinglePrinterTask(PrinterWrite params);

    // The row buttons and the Wi-Fi button.
    QCoro::Task<void> readItem(QString key);
    QCoro::Task<void> settingItem(QString key);
    QCoro::Task<void> scanWifi(QString key);

    // An editor changed a value; the drop-down also runs the bindings.
    void setValue(const QString& key, const Json& value);
    void choose(const QString& key, const Json& value);

    // One field's value as a read found it, ready to apply.
    struct FieldRead {
        int index = 0;
        QString key;
        Json value;
        QList<std::pair<QString, Json>> oldValues; // of the field and of the buzzer's children
        std::optional<std::pair<int, int>> millimetreBounds; // a length's bounds at the printer's resolution
    };

signals:
    // Something beyond one value changed (bindings, the field list, marks, the write's state).
    void changed();
    // The value of one field changed; its editor shows it.
    void valueChanged(const QString& key);
    // The fields a read could not read, for the result list.
    void readFailuresReported(const QList<molv::InfoItem>& rows);
    // The printers and fields a write failed, for the result dialog.
    void writeFailuresReported(const QList<molv::InfoGroupItem>& groups);

private:
    QCoro::Task<void> startRead(Jobs& jobs, bool single, QString key);
    // The result dialog's groups; throws where a result matches no single printer or field.
    QList<InfoGroupItem> failureGroups(const QList<PrinterWriteResult>& results) const;
    // A field whose write failed on any printer gets back the old value its submit replaced, so
    // that the next Set sends it again.
    void putBackFailed(const QMap<QString, std::optional<Json>>& replaced, const QList<Json>& items,
                       const QList<PrinterWriteResult>& results);
    void applyRead(const FieldRead& read);
    FormFieldModel* mutableField(const QString& key);
    void groupBuzzer();
    bool isBuzzerChild(const QString& key) const { return dynamic_form::checkISBuzzerChild(key, buzzerChildList_); }
    Json oldValue(const QString& key) const { return oldValues_.value(key, Json()); }
    void handleChangeOf(int index);
    void showBoundFields();
    // What the field's editor shows of its value, and so what a write sends: an address its boxes
    // cannot hold is shown empty.
    Json shownValue(const FormFieldModel& field) const;

    QList<FormFieldModel> fields_;
    std::shared_ptr<FormData> formData_;
    ChangeCallback onChange_;
    FormData oldValues_;
    QStringList buzzerChildList_;
    QString buzzerKey_;
    std::optional<FormData> submitted_; // the form data as submit saw it
    // The old values the last submit replaced, by key; none where the key had none.
    QMap<QString, std::optional<Json>> replaced_;
    QSet<QString> missing_; // the required fields the last submit found empty
    Reports reports_;
    Jobs reads_; // the page's reads: a newer one takes over
    Jobs itemReads_; // a row's read; the row buttons wait for it
    Jobs writes_{Jobs::Policy::EveryResult}; // each batch reports its own outcome
    Jobs pauses_; // the row write's short pause
    Jobs wifi_;
};

} // namespace molv
