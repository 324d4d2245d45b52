#include "app/system_setting/auto_set/self_test_page_bloc.h"

#include "app/request/http_api.h"
#include "app/request/printer_name.h"
#include "app/request/promise.h"
#include "app/tool/console.h"
#include "app/tool/log_utils.h"
#include "app/tool/redact.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"
#include "platform/engine/platform_services.h"
#include "platform/engine/service_registry.h"

#include <QSaveFile>
#include <QStringList>
#include <cctype>

namespace molv {

SelfTestPageState SelfTestPageState::copyWith(const QString& text) const {
    // The page holds the printer's settings: the console gets the line, not the text.
    console::print(QStringLiteral("onReadTestPageValue 1") + redact::hidden(text) +
                   QStringLiteral(" this.readTestPageValue") + redact::hidden(readTestPageValue));
    return SelfTestPageState{text};
}

ReadTestPageValue SelfTestPageEvent::readTestPageValue() {
    return {};
}

SaveInformationToFile SelfTestPageEvent::saveInformationToFile() {
    return {};
}

SelfTestPageBloc::SelfTestPageBloc(QObject* parent) : Bloc(SelfTestPageState{}, parent) {
    on<ReadTestPageValue>([this](const ReadTestPageValue& e) { onReadTestPageValue(e); });
    on<SaveInformationToFile>([this](const SaveInformationToFile& e) { onSaveInformationToFile(e); });
}

void SelfTestPageBloc::onReadTestPageValue(const ReadTestPageValue&) {
    detach(readTestPage());
}

void SelfTestPageBloc::onSaveInformationToFile(const SaveInformationToFile&) {
    detach(saveInformation());
}

std::optional<QString> SelfTestPageBloc::pageText(const QString& hex) {
    if (hex.isEmpty()) return QString();
    QString text;
    for (const QString& part : hex.split(u' ')) {
        // An empty part (two blanks, one at the end), more than two digits or anything but hex
        // digits is no byte.
        if (part.isEmpty() || part.size() > 2) return std::nullopt;
        for (const QChar c : part)
            if (!isxdigit(c.unicode() < 0x80 ? c.toLatin1() : 'x')) return std::nullopt;
        text.append(QChar(char16_t(part.toUInt(nullptr, 16))));
    }
    return text;
}

QString SelfTestPageBloc::txtPath(const QString& chosen) {
    return chosen.endsWith(QLatin1String(".txt")) ? chosen : chosen + QStringLiteral(".txt");
}

namespace {

// What the printer answered to the read.
struct Page {
    std::optional<QString> text; // nothing when its reply holds no page text
    bool confirmed = false; // the reply's code was 0
};

// The page the printer behind handle sends. Its data is shown whatever the code; a code other
// than 0 is still a read that failed, and the operator hears of it.
QCoro::Task<Page> readPage(QString handle) {
    const nlohmann::ordered_json reply = co_await promise::getResponseData(
        handle, QString::fromLatin1(SelfTestPageBloc::kDispConfigurationHex), true, 1);
    Page page;
    page.confirmed = promise::isCodeZero(reply);
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_string()) {
        console::print(QStringLiteral("result1 null"));
        co_return page;
    }
    const QString data = QString::fromStdString(reply["data"].get<std::string>());
    console::print(QStringLiteral("result1 ") + redact::hidden(data));
    page.text = SelfTestPageBloc::pageText(data);
    if (!page.text) LogUtils::d(QStringLiteral("self test page is not hex text"));
    co_return page;
}

// The file the operator chooses; empty when there is no file dialog or the choice was cancelled.
QCoro::Task<QString> chooseFile() {
    auto dialog = ServiceRegistry::get<FileDialogService>();
    if (!dialog) co_return QString();
    QCoro::Task<QString> choose = dialog->saveFile(QString(), QStringList{QStringLiteral("txt")});
    co_return co_await std::move(choose);
}

} // namespace

QCoro::Task<void> SelfTestPageBloc::readTestPage() {
    const QList<qint64>& batch = HttpApi::batchIdsList();
    if (batch.isEmpty()) {
        reports_.notice(molv::tr(QStringLiteral("ConnectPrint")), Reports::Kind::failure);
        return nothingToDo();
    }
    // The dialog may close meanwhile: its reads' answers are then nobody's.
    const qint64 id = batch.first();
    return reads_.run(readPage(HttpApi::printerIdMap().value(id)), [this, id](Page page) {
        // Without text the page shown stays: it is not this printer's answer.
        if (page.text) emitState(state().copyWith(*page.text));
        if (!page.text || !page.confirmed)
            reports_.notice(namedNotice(id, molv::tr(QStringLiteral("readFail"))), Reports::Kind::failure);
    });
}

QCoro::Task<void> SelfTestPageBloc::saveInformation() {
    return saves_.run(chooseFile(), [this](QString chosen) {
        if (chosen.isEmpty()) return;
        console::print(QStringLiteral("地址1") + chosen);
        const QString path = txtPath(chosen);
        console::print(QStringLiteral("地址") + path);
        const QByteArray bytes = state().readTestPageValue.toUtf8();
        // Whole or not at all.
        QSaveFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
        if (written) return;
        LogUtils::d(QStringLiteral("self test page not saved: ") + file.errorString());
        reports_.notice(molv::tr(QStringLiteral("exportFail")), Reports::Kind::failure);
    });
}

} // namespace molv
