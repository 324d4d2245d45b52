#include "app/system_setting/basic_set/basic_set_state.h"

#include "app/request/printer_name.h"
#include "app/request/reconnect.h"
#include "app/tool/device/system_config.h"
#include "app/tool/file.h"
#include "app/tool/json_read.h"
#include "app/tool/log_utils.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"
#include "platform/engine/settings.h"
#include "platform/engine/steady_timer.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <unordered_set>

namespace molv {
namespace basic_set {

QStringList selectedModels() {
    QStringList models;
    for (const Item& item : HttpApi::printerAllList())
        if (HttpApi::batchIdsList().contains(item.deviceRecord.id)) models.append(item.deviceRecord.model);
    return models;
}

std::string exportText(const QStringList& models, const FormData& formData) {
    const auto dump = [](const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); };
    Json support = Json::array();
    for (const QString& model : models) support.push_back(model.toStdString());
    // Written member by member: an ordered object looks each new key up among all before it, which
    // costs the square of a large form's size. The keys of a map are distinct already.
    std::string text = R"({"support":)" + dump(support) + R"(,"config":{)";
    for (auto it = formData.cbegin(); it != formData.cend(); ++it) {
        if (it != formData.cbegin()) text += ',';
        text += dump(Json(it.key().toStdString()));
        text += ':';
        text += dump(it.value());
    }
    text += "}}";
    return text;
}

namespace {

bool holdsControl(const std::string& text) {
    for (const QChar c : QString::fromStdString(text))
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

} // namespace

Import readImport(const QByteArray& text, const QStringList& models) {
    Import result;
    if (!text.isValidUtf8() || text.contains('\0')) {
        result.outcome = Import::Outcome::notText;
        result.detail = QStringLiteral("not UTF-8 text");
        return result;
    }
    // A map-backed value: the form's values are kept by key, so the order is of no use here.
    bool tooDeep = false;
    const json_read::Json parsed = json_read::parse(text, &tooDeep);
    if (parsed.is_discarded()) {
        // Not the parser's own text: it quotes what it read last, which may be a password.
        result.outcome = tooDeep ? Import::Outcome::tooDeep : Import::Outcome::jsonError;
        result.detail = tooDeep ? QStringLiteral("nested too deeply") : QStringLiteral("not JSON");
        return result;
    }
    const nlohmann::json file(parsed);
    if (!file.is_object()) {
        result.outcome = Import::Outcome::jsonError;
        result.detail = QStringLiteral("the file is not a JSON object");
        return result;
    }
    const auto support = file.find("support");
    if (support == file.end() || !support->is_array()) {
        result.outcome = Import::Outcome::formatError;
        return result;
    }
    std::unordered_set<std::string> supported;
    for (const nlohmann::json& entry : *support)
        if (entry.is_string()) supported.insert(entry.get<std::string>());
    for (const QString& model : models) {
        if (!supported.contains(model.toStdString())) {
            result.outcome = Import::Outcome::unsupportedModel;
            result.detail = model;
            return result;
        }
    }
    const auto config = file.find("config");
    if (config == file.end() || !config->is_object()) {
        result.outcome = Import::Outcome::jsonError;
        result.detail = QStringLiteral("\"config\" is not an object");
        return result;
    }
    // Only what an editor can hold: lists and objects would be values no field can show or write,
    // and a control character is nothing a printer's name or any other text field takes.
    for (auto it = config->begin(); it != config->end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (!it->is_primitive())
            result.wrongKind << key;
        else if (it->is_string() && holdsControl(it->get_ref<const std::string&>()))
            result.controlText << key;
        else
            result.values.insert(key, Json(*it));
    }
    return result;
}

} // namespace basic_set

using basic_set::Json;

namespace {

// Opens the selected printers again, then waits pauseMs; false when no printer is left.
QCoro::Task<bool> reopenSelected(int pauseMs) {
    const QList<qint64> left = co_await reconnect::reopenSelected();
    if (left.isEmpty()) co_return false;
    if (pauseMs > 0) co_await pauseAtLeast(pauseMs);
    co_return true;
}

enum class Saved { cancelled, written, failed };

// Asks where to, then writes the form data as it stood at the press.
QCoro::Task<Saved> exportValues(FormData values) {
    QString chosen;
    if (auto dialog = ServiceRegistry::get<FileDialogService>()) {
        QCoro::Task<QString> save = dialog->saveFile(QStringLiteral("basic_settings"), {QStringLiteral("json")});
        chosen = co_await std::move(save);
    }
    if (chosen.isEmpty()) {
        LogUtils::d(QStringLiteral("selectedDirectory == null"));
        co_return Saved::cancelled;
    }
    // Always appended, also to a name that ends in ".json" already.
    const QString path = chosen + QStringLiteral(".json");
    const QStringList models = basic_set::selectedModels();
    LogUtils::d(QStringLiteral("selectModelList -> ") + models.join(QStringLiteral(", ")));
    // Written out on a worker, so that a large form does not hold the page.
    QFuture<std::string> writing = QtConcurrent::run(basic_set::exportText, models, values);
    const std::string text = co_await writing;
    // Written whole or not at all: a failed write leaves any earlier file as it was.
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) &&
        file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) && file.commit();
    if (!written) {
        LogUtils::d(QStringLiteral("saveFile failed -> ") + path + QStringLiteral(" ") + file.errorString());
        co_return Saved::failed;
    }
    LogUtils::d(QStringLiteral("saveFile -> ") + path);
    // Keys only: the basic settings hold the menu password.
    LogUtils::d(QStringLiteral("formData -> ") + QStringList(values.keys()).join(u','));
    co_return Saved::written;
}

struct Loaded {
    QString path;
    bool tooLarge = false;
    std::optional<basic_set::Import> import; // none: nothing was read
};

QCoro::Task<Loaded> importValues() {
    Loaded loaded;
    co_await reconnect::reopenSelected();
    QCoro::Task<QString> open = file::importFile({QStringLiteral("json")});
    loaded.path = co_await std::move(open);
    if (loaded.path.isEmpty()) {
        LogUtils::d(QStringLiteral("result == null"));
        co_return loaded;
    }
    QFile file(loaded.path);
    const auto unreadable = [&loaded, &file] {
        LogUtils::d(QStringLiteral("jsonContent error -> ") + file.errorString() + QStringLiteral(" , ") + loaded.path);
        loaded.import.emplace().outcome = basic_set::Import::Outcome::unreadable;
        return loaded;
    };
    if (!file.open(QIODevice::ReadOnly)) co_return unreadable();
    // One byte past the limit is enough to refuse: a file is measured by what it gives, not by the
    // size it reports.
    const QByteArray text = file.read(basic_set::kMaxImportBytes + 1);
    if (file.error() != QFileDevice::NoError) co_return unreadable();
    if (text.size() > basic_set::kMaxImportBytes) {
        LogUtils::d(QStringLiteral("import refused: larger than 1 MiB , ") + loaded.path);
        loaded.tooLarge = true;
        co_return loaded;
    }
    // Parsed on a worker: the page keeps drawing meanwhile.
    QFuture<basic_set::Import> parsing = QtConcurrent::run(basic_set::readImport, text, basic_set::selectedModels());
    loaded.import = co_await parsing;
    co_return loaded;
}

} // namespace

BasicSetState::BasicSetState(QObject* parent) : QObject(parent), formData_(std::make_shared<FormData>()) {
    initState();
}

BasicSetState::~BasicSetState() {
    dispose();
}

void BasicSetState::initState() {
    LogUtils::d(QStringLiteral("base_set  -> initState"));
    lastCount_ = static_cast<int>(HttpApi::batchIdsList().size());
    // The subscription goes with the state: no notice reaches it afterwards.
    subscription_ = device_state::onCount(this, [this](int n) { onCount(n); });
}

void BasicSetState::dispose() {
    QObject::disconnect(subscription_);
}

void BasicSetState::build() {
    locale_ = Translator::instance().locale();
    getDynamicForm();
    getButtonList();
}

DynamicFormScreenState* BasicSetState::getDynamicForm() {
    const Json basic = system_config::getBasicConfig();
    Json list = Json::array();
    if (const auto it = basic.find("BasicSettingList"); it != basic.end() && it->is_array()) list = *it;
    QList<FormFieldModel> fields = dynamic_form::parseForm(QString::fromStdString(list.dump()), locale_);
    if (!form_)
        form_ = new DynamicFormScreenState(std::move(fields), formData_, {}, this);
    else
        form_->setFields(std::move(fields));
    return form_;
}

const QStringList& BasicSetState::getButtonList() {
    buttons_.clear();
    buttons_.append(QStringLiteral("setting"));
    if (HttpApi::batchIdsList().size() == 1) buttons_.append(QStringLiteral("read"));
    buttons_.append(QStringLiteral("load"));
    buttons_.append(QStringLiteral("storage"));
    return buttons_;
}

void BasicSetState::press(const QString& key) {
    if (key == QLatin1String("setting"))
        detach(setting());
    else if (key == QLatin1String("read"))
        detach(read());
    else if (key == QLatin1String("load"))
        detach(load());
    else if (key == QLatin1String("storage"))
        detach(storage());
}

void BasicSetState::onCount(int n) {
    const int old = lastCount_;
    LogUtils::d(QStringLiteral("base_set  -> connectPrinterCount old:") + QString::number(old) +
                QStringLiteral(" new:") + QString::number(n));
    if ((old <= 1 && n >= 2) || (old >= 2 && n <= 1)) emit changed();
    if (old == 0 && n > 0) {
        formData_->clear();
        if (form_) form_->reset();
        emit changed();
    } else if (old == 1 || n == 1) {
        getButtonList();
        emit buttonsChanged();
    }
    lastCount_ = n;
}

QCoro::Task<void> BasicSetState::setting() {
    if (!form_) return nothingToDo();
    std::optional<QList<Json>> items = form_->submit();
    if (!items) return nothingToDo();
    reports_.busy(molv::tr(QStringLiteral("writing")));
    const int pauseMs = Settings::instance().timeoutMs(QStringLiteral("basic_set.setting_pause"), 100);
    return writeJobs_.run(reopenSelected(pauseMs), [this, items = *items](bool ready) {
        if (!ready || !form_) {
            reports_.idle();
            return;
        }
        // The form closes the overlay and reports the outcome itself.
        detach(form_->writeData(items));
    });
}

QCoro::Task<void> BasicSetState::read() {
    reports_.busy(molv::tr(QStringLiteral("reading")));
    return readJobs_.run(reopenSelected(0), [this](bool ready) {
        if (!ready || !form_) {
            reports_.idle();
            return;
        }
        detach(form_->readData());
    });
}

QCoro::Task<void> BasicSetState::storage() {
    return exportJobs_.run(exportValues(*formData_), [this](Saved saved) {
        if (saved == Saved::failed) reports_.notice(molv::tr(QStringLiteral("exportFail")), Reports::Kind::failure);
    });
}

QStringList BasicSetState::fieldNames(const QStringList& keys) const {
    QStringList names;
    for (const QString& key : keys) {
        QString name = key;
        if (form_)
            for (const FormFieldModel& field : form_->fields())
                if (field.key == key && !field.label.isEmpty()) name = field.label;
        names << name;
    }
    return names;
}

QCoro::Task<void> BasicSetState::load() {
    return importJobs_.run(importValues(), [this](const Loaded& loaded) {
        if (loaded.tooLarge) {
            reports_.notice(molv::tr(QStringLiteral("importTooLarge")), Reports::Kind::failure);
            return;
        }
        if (!loaded.import) return;
        const basic_set::Import& import = *loaded.import;
        const QString file = QFileInfo(loaded.path).fileName();
        const auto refused = [this, &file](const char* key) {
            reports_.notice(namedNotice({file}, molv::tr(QLatin1String(key))), Reports::Kind::failure);
        };
        switch (import.outcome) {
        case basic_set::Import::Outcome::jsonError:
        case basic_set::Import::Outcome::notText:
        case basic_set::Import::Outcome::tooDeep:
            // C++ keeps no stack trace of an exception; the error names the step.
            LogUtils::d(QStringLiteral("jsonContent error -> ") + import.detail + QStringLiteral(" , ") + loaded.path);
            // Text that is not JSON stays without a notice; a file the page could not even read as
            // text, or JSON refused for its depth, would otherwise end in silence.
            if (import.outcome == basic_set::Import::Outcome::notText) refused("importNotText");
            if (import.outcome == basic_set::Import::Outcome::tooDeep) refused("importTooDeep");
            return;
        case basic_set::Import::Outcome::unreadable: refused("importUnreadable"); return;
        case basic_set::Import::Outcome::formatError:
            reports_.notice(molv::tr(QStringLiteral("formatError")), Reports::Kind::failure);
            return;
        case basic_set::Import::Outcome::unsupportedModel:
            reports_.notice(molv::tr(QStringLiteral("noSupportMachine")) + import.detail, Reports::Kind::failure);
            return;
        case basic_set::Import::Outcome::merge: break;
        }
        if (form_)
            form_->mergeValues(import.values);
        else
            for (auto it = import.values.cbegin(); it != import.values.cend(); ++it)
                formData_->insert(it.key(), it.value());
        // The rest was taken; what was not is named in one notice (a second would replace it).
        QStringList lines;
        if (!import.wrongKind.isEmpty())
            lines << namedNotice(fieldNames(import.wrongKind), molv::tr(QStringLiteral("importWrongKind")));
        if (!import.controlText.isEmpty())
            lines << namedNotice(fieldNames(import.controlText), molv::tr(QStringLiteral("importControlText")));
        if (!lines.isEmpty()) reports_.notice(lines.join(u'\n'), Reports::Kind::failure);
    });
}

} // namespace molv
