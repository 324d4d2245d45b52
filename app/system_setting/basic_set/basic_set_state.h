// The basic settings page without widgets: the current model's BasicSettingList as a settings form
// with row buttons, the page's buttons (write, read, import, export of the basic-settings file) and
// what a count notice rebuilds or empties. The view (BasicSet) draws it and shows its reports.
#pragma once
#include "app/request/http_api.h"
#include "app/tool/reports.h"
#include "app/widgets/dynamic_form/dynamic_form_screen_state.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv {

namespace basic_set {

using Json = nlohmann::ordered_json;

// The `model` of every selected printer, in the order of printerAllList, repeats kept.
QStringList selectedModels();
// The export file's text: compact {"support": models, "config": form data}, in that order; linear in
// the size of the form.
std::string exportText(const QStringList& models, const FormData& formData);

// An import file larger than this is refused unread: a real one is a few kilobytes.
inline constexpr qint64 kMaxImportBytes = qint64{1024} * 1024;

// What an import file asks for: the members of "config" to merge, or why nothing is merged.
struct Import {
    // notText: not UTF-8, or holding a NUL byte (a UTF-16 file); tooDeep: JSON refused for its
    // depth; unreadable: the file gave no text (set by the reader, never by readImport).
    enum class Outcome { merge, jsonError, formatError, unsupportedModel, notText, tooDeep, unreadable };
    Outcome outcome = Outcome::merge;
    QString detail; // the parse error, or the first selected model that "support" lacks
    FormData values; // texts, numbers, flags and null only
    // Members of "config" left out of the values, in the file's order: a list or an object, which
    // no field holds, and a text holding control characters.
    QStringList wrongKind;
    QStringList controlText;
};
// Linear in the size of the text; never throws for any text.
Import readImport(const QByteArray& text, const QStringList& models);

} // namespace basic_set

class BasicSetState : public QObject {
    Q_OBJECT
public:
    explicit BasicSetState(QObject* parent = nullptr);
    ~BasicSetState() override;

    void initState();
    void dispose();
    // Takes the locale, parses the fields of the current model again and refills the buttons.
    void build();
    // The form over BasicSettingList: made at the first build and kept, so that the values last read
    // survive rebuilds. Null before.
    DynamicFormScreenState* getDynamicForm();
    DynamicFormScreenState* form() const { return form_; }
    FormData& formData() { return *formData_; }
    // Refilled in place: "setting", "read" (with exactly one selected printer), "load", "storage".
    const QStringList& getButtonList();
    const QStringList& buttons() const { return buttons_; }
    int lastCount() const { return lastCount_; }
    QString localeText() const { return locale_; }
    const Reports* reports() const { return &reports_; }

    // A button of the row, by its key.
    void press(const QString& key);
    QCoro::Task<void> setting();
    QCoro::Task<void> read();
    QCoro::Task<void> storage();
    QCoro::Task<void> load();
    void onCount(int n);

signals:
    // What the page shows around the form's values changed: the fields, their row buttons.
    void changed();
    // The button row alone is rebuilt (the list was refilled).
    void buttonsChanged();

private:
    // The form's label of each key, or the key where the form has no such field.
    QStringList fieldNames(const QStringList& keys) const;

    QMetaObject::Connection subscription_;
    QString locale_;
    std::shared_ptr<FormData> formData_;
    DynamicFormScreenState* form_ = nullptr; // a child, made at the first build
    QStringList buttons_;
    int lastCount_ = 0;
    Reports reports_;
    Jobs writeJobs_;
    Jobs readJobs_;
    Jobs exportJobs_;
    Jobs importJobs_;
};

} // namespace molv
