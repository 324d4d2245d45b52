#include "app/orm/engine_link.h"

#include "app/orm/engine_reply.h"
#include "app/orm/off_thread.h"
#include "app/orm/prisma_error.h"
#include "app/orm/retry_rule.h"
#include "app/request/keep_alive_client.h"
#include "app/tool/json_read.h"
#include "app/tool/operator_notices.h"
#include "platform/core/translator.h"
#include "platform/engine/settings.h"
#include "platform/engine/steady_timer.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace molv {

using json = nlohmann::ordered_json;

namespace {

EngineLink::DelaySource& delaySource() {
    static EngineLink::DelaySource source;
    return source;
}

// The longest wait for the answer to one query; generous, since a MySQL migration over a slow
// link may take seconds.
int queryTimeoutMs() {
    return Settings::instance().timeoutMs(QStringLiteral("prismaQuery"), 30000);
}

// Engines started one after another when the port picked for one was taken before it could listen.
constexpr int kLaunchesForAPort = 3;

int freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

QByteArray newToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toHex();
}

// How long a store call runs before the overlay shows that the console waits for the store.
int busyAfterMs() {
    return Settings::instance().timeoutMs(QStringLiteral("prismaBusyAfter"), 500);
}

// The overlay for the store calls that take longer than a moment (a hung server, an engine being
// started again): one wait for all of them, ended with the last one; a page's busy phase under it
// is shown again when it ends.
class SlowCall {
public:
    SlowCall() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            slow_ = true;
            if (slowCalls()++ > 0) return;
            told() = &operator_notices::reports();
            told()->waiting(molv::tr(QStringLiteral("dbWaiting")));
        });
        timer_.start(busyAfterMs());
    }
    ~SlowCall() {
        // The end goes where the beginning went, even where other reports took the notices meanwhile.
        if (slow_ && --slowCalls() == 0 && told()) told()->waited();
    }
    SlowCall(const SlowCall&) = delete;
    SlowCall& operator=(const SlowCall&) = delete;

private:
    static int& slowCalls() {
        static int n = 0;
        return n;
    }
    static QPointer<Reports>& told() {
        static QPointer<Reports> reports;
        return reports;
    }
    QTimer timer_;
    bool slow_ = false;
};

// What a request cut off by a stop of the engine fails with.
QString stoppedText() {
    return QStringLiteral("The query engine was stopped");
}

// One attempt's request. Only a query that changes nothing may be sent again by the transport.
KeepAliveClient::Request engineRequest(const QByteArray& path, const QByteArray& body, bool mutation,
                                       const QByteArray& token, const QByteArray& transaction) {
    KeepAliveClient::Request request;
    request.headers = {{QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json; charset=utf-8")},
                       {QByteArrayLiteral("accept"), QByteArrayLiteral("application/json; charset=utf-8")},
                       {QByteArrayLiteral("Authorization"), "Bearer " + token}};
    if (!transaction.isEmpty()) request.headers.append({QByteArrayLiteral("X-transaction-id"), transaction});
    request.path = path;
    request.body = body;
    request.resendable = !mutation;
    return request;
}

// What an answered attempt gave: the engine's JSON, or a failure that the retry rule judges.
struct Answer {
    json body;
    QString failure; // empty: the engine answered with JSON (or said nothing of why it did not)
    bool retry = false; // the failure allows another attempt
};

// A reply without a body (an HTTP 500 from a crashed handler) is judged by its status. A large one
// (thousands of rows) is parsed on the decode worker.
QCoro::Task<Answer> decodeAnswer(KeepAliveClient::Reply reply, bool mutation) {
    Answer answer;
    if (reply.status == 0) {
        answer.failure = reply.failure;
        // Only a refused connection proves that a mutation never arrived.
        answer.retry = !mutation || reply.refused;
        co_return answer;
    }
    if (reply.body.size() < off_thread::kInlineBytes)
        answer.body = engine_reply::decode(reply.body);
    else {
        // Named, not a temporary of the co_await: g++ 12 destroys those twice.
        QCoro::Task<json> parsing = off_thread::run([body = reply.body] { return engine_reply::decode(body); });
        answer.body = co_await std::move(parsing);
    }
    if (answer.body.is_discarded()) {
        answer.failure = QStringLiteral("The query engine answered with a body that is not JSON");
        answer.retry = !mutation;
    }
    co_return answer;
}

// The "data" of the engine's JSON reply (null when it has none), or the failure it reports, thrown;
// a failure that the engine words goes to logError first.
json replyData(json reply, int status, const std::function<void(const QString&)>& logError) {
    if (!reply.is_object())
        throw PrismaTypeError(QStringLiteral("Type error: the engine's reply is not a JSON object"));
    if (reply.contains("error_code") && reply["error_code"].is_string() &&
        !reply["error_code"].get<std::string>().empty()) {
        const QString message = engine_reply::errorMessage(reply);
        logError(message);
        throw PrismaError(message, engine_reply::errorCode(reply));
    }
    if (reply.contains("errors") && reply["errors"].is_array() && !reply["errors"].empty()) {
        const json& errors = reply["errors"];
        if (errors.size() == 1) {
            const QString message = engine_reply::errorMessage(errors[0]);
            logError(message);
            throw PrismaError(message, engine_reply::errorCode(errors[0]));
        }
        throw PrismaError(QStringLiteral("Multiple exceptions occurred"));
    }
    if (status >= 400) throw PrismaError(QStringLiteral("Request failed with status code %1").arg(status));
    const auto data = reply.find("data");
    return data == reply.end() ? json() : std::move(*data);
}

} // namespace

EngineLink::EngineLink(QByteArray schemaBase64, std::map<QString, QString> datasources)
    : schemaBase64_(std::move(schemaBase64)), datasources_(std::move(datasources)) {
    // On loopback and on this thread, without a proxy: a system proxy must never see the token or
    // the queries.
    http_ = new KeepAliveClient(this);
}

EngineLink::~EngineLink() {
    killNow();
}

void EngineLink::setDelaySource(DelaySource source) {
    delaySource() = std::move(source);
}

QCoro::Task<void> EngineLink::pause(int ms) {
    if (delaySource()) {
        co_await delaySource()(ms);
    } else {
        co_await pauseAtLeast(ms);
    }
}

bool EngineLink::isRunning() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

qint64 EngineLink::processId() const {
    return isRunning() ? process_->processId() : 0;
}

QByteArray EngineLink::overwriteDatasources() const {
    json list = json::array();
    for (const auto& [name, url] : datasources_)
        list.push_back(json{{"name", name.toStdString()}, {"url", url.toStdString()}});
    return QByteArray::fromStdString(list.dump()).toBase64();
}

QStringList EngineLink::arguments() const {
    return {QStringLiteral("--enable-raw-queries"),
            QStringLiteral("--enable-metrics"),
            QStringLiteral("--enable-open-telemetry"),
            QStringLiteral("--port"),
            QString::number(port_),
            QStringLiteral("--host"),
            QLatin1String(kHost)};
}

QString EngineLink::findExecutable() const {
    // The program's own folder comes first: a program planted in the working folder would
    // otherwise receive the token and the database address.
    const QStringList folders{Settings::instance().shippedDir(), QDir::currentPath()};
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        QFileInfo candidate(QDir(folder).filePath(QLatin1String(kExecutableName)));
        if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
    }
    return {};
}

void EngineLink::emitEvent(const EngineEvent& event) {
    printEngineEvent(event);
}

void EngineLink::onOutput() {
    QProcess* process = qobject_cast<QProcess*>(sender());
    if (!process || process != process_) return;
    outputBuffer_ += process->readAllStandardOutput();
    for (qsizetype end = outputBuffer_.indexOf('\n'); end >= 0; end = outputBuffer_.indexOf('\n')) {
        const QByteArray line = outputBuffer_.left(end);
        outputBuffer_.remove(0, end + 1);
        std::optional<EngineEvent> event = parseEngineLine(line);
        if (!event) continue;
        emitEvent(*event);
        portTaken_ = portTaken_ || event->portTaken;
        if (event->startedPort && *event->startedPort == port_ && !startupSeen_) {
            startupSeen_ = true;
            emit childChanged();
        }
    }
}

void EngineLink::launch(const QString& program) {
    killNow();
    auto* process = new QProcess(this);
    process_ = process;
    startupSeen_ = false;
    portTaken_ = false;
    outputBuffer_.clear();
    token_ = newToken();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PRISMA_DML"), QString::fromLatin1(schemaBase64_));
    env.insert(QStringLiteral("OVERWRITE_DATASOURCES"), QString::fromLatin1(overwriteDatasources()));
    if (!env.contains(QStringLiteral("RUST_LOG"))) env.insert(QStringLiteral("RUST_LOG"), QStringLiteral("info"));
    if (!env.contains(QStringLiteral("RUST_BACKTRACE")))
        env.insert(QStringLiteral("RUST_BACKTRACE"), QStringLiteral("1"));
    // The token travels in the environment only; a command line is visible to every local user.
    env.insert(QStringLiteral("ENGINE_TOKEN"), QString::fromLatin1(token_));
    process->setProcessEnvironment(env);
    process->setProgram(program);
    process->setArguments(arguments());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, this, &EngineLink::onOutput);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        emitEvent({EngineEvent::Kind::Error, QStringLiteral("The query engine could not be started"), {}});
        emit childChanged();
    });
    connect(process, &QProcess::finished, this, [this](int exitCode) {
        emitEvent(
            {EngineEvent::Kind::Warn, QStringLiteral("The query engine exited (Exit code: %1)").arg(exitCode), {}});
        emit childChanged();
    });
    // The engine ends when its standard input closes, so the write channel stays open for its life.
    process->start(QIODevice::ReadWrite);
}

void EngineLink::killNow() {
    http_->abortAll(stoppedText());
    if (!process_) return;
    QProcess* process = process_;
    process_ = nullptr;
    disconnect(process, nullptr, this, nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Deleted once it has exited, so that nothing waits here; a child still being reaped when the
    // program ends goes with the application object.
    QCoreApplication* app = QCoreApplication::instance();
    process->setParent(app && app->thread() == process->thread() ? app : nullptr);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}

QCoro::Task<std::optional<QString>> EngineLink::probeStatus(std::shared_ptr<EngineLink> self) {
    if (!self->startupSeen_) co_return QStringLiteral("Prisma server is not ready");
    const int limitMs = Settings::instance().timeoutMs(QStringLiteral("prismaStatusRequest"), 5000);
    KeepAliveClient::Request request;
    request.method = QByteArrayLiteral("GET");
    request.path = QByteArrayLiteral("/status");
    const KeepAliveClient::Reply reply = co_await self->http_->exchange(
        QLatin1String(kHost), static_cast<quint16>(self->port_), std::move(request), {limitMs, limitMs, limitMs, 0});
    if (reply.status == 0) co_return reply.failure;
    const json body = json_read::parse(reply.body);
    const bool ok = reply.status == 200 && body.is_object() && body.contains("status") && body["status"].is_string() &&
                    QString::fromStdString(body["status"].get<std::string>()).toLower() == QLatin1String("ok");
    if (ok) co_return std::nullopt;
    co_return QStringLiteral("Prisma server is not ready");
}

QCoro::Task<void> EngineLink::waitUntilReady(std::shared_ptr<EngineLink> self) {
    // The child's start-up line (or its end) usually comes within milliseconds; waiting for it
    // first spares the first pauses of the retry rule.
    if (self->isRunning() && !self->startupSeen_)
        co_await qCoro(
            self.get(), &EngineLink::childChanged,
            std::chrono::milliseconds(Settings::instance().timeoutMs(QStringLiteral("prismaStartupLine"), 5000)));
    for (int attempt = 1; attempt <= retry_rule::kAttempts; ++attempt) {
        if (!self->isRunning()) break; // the child failed to start or exited: no point in waiting
        std::optional<QString> error = co_await probeStatus(self);
        if (!error) co_return;
        if (attempt == retry_rule::kAttempts || !self->isRunning()) break;
        const int ms = retry_rule::pauseMs(attempt, retry_rule::randomFactor());
        self->emitEvent(
            {EngineEvent::Kind::Warn,
             QStringLiteral("Attempt %1/%2 failed for status: %3").arg(attempt).arg(retry_rule::kAttempts).arg(*error),
             {}});
        self->emitEvent({EngineEvent::Kind::Info, QStringLiteral("Retrying after %1ms").arg(ms), {}});
        co_await pause(ms);
    }
    self->killNow();
    throw PrismaError(QStringLiteral("Cannot start the query engine"));
}

QCoro::Task<void> EngineLink::start(std::shared_ptr<EngineLink> self) {
    if (!self->rejected_.isEmpty()) throw PrismaError(self->rejected_);
    if (self->starting_) {
        // Another operation is starting the engine; share its outcome.
        co_await qCoro(self.get(), &EngineLink::startFinished);
        if (!self->isRunning() || !self->startupSeen_) throw PrismaError(self->startError_);
        co_return;
    }
    if (self->isRunning()) co_return;
    self->starting_ = true;
    self->startError_.clear();
    try {
        const QString program = self->findExecutable();
        if (program.isEmpty())
            throw PrismaError(QStringLiteral("Cannot find the query engine binary (Basename: %1)")
                                  .arg(QLatin1String(kExecutableName)));
        // The port is free when it is picked, but another program may bind it before the engine
        // does: an engine that could not listen is started again on a port picked anew.
        for (int launch = 1;; ++launch) {
            if (self->port_ == 0) self->port_ = freeLoopbackPort();
            self->emitEvent(
                {EngineEvent::Kind::Info, QStringLiteral("Starting the query engine on port %1").arg(self->port_), {}});
            self->launch(program);
            try {
                co_await waitUntilReady(self);
                break;
            } catch (const PrismaError&) {
                if (!self->portTaken_ || launch == kLaunchesForAPort) throw;
            }
            self->port_ = 0;
        }
    } catch (const PrismaError& e) {
        self->startError_ = e.message();
        self->starting_ = false;
        emit self->startFinished();
        throw;
    }
    self->starting_ = false;
    emit self->startFinished();
}

QCoro::Task<void> EngineLink::stop(std::shared_ptr<EngineLink> self) {
    ++self->stops_;
    if (!self->isRunning()) {
        self->killNow();
        co_return;
    }
    self->http_->abortAll(stoppedText());
    QPointer<QProcess> process = self->process_.data();
    self->process_ = nullptr;
    disconnect(process, nullptr, self.get(), nullptr);
    process->kill();
    const bool finished = co_await qCoro(process.data())
                              .waitForFinished(Settings::instance().timeoutMs(QStringLiteral("prismaStop"), 30000));
    if (process) {
        if (finished)
            self->emitEvent({EngineEvent::Kind::Info,
                             QStringLiteral("Stopped the query engine (Exit code: %1)").arg(process->exitCode()),
                             {}});
        if (finished) {
            process->deleteLater();
        } else {
            process->setParent(nullptr);
            connect(process.data(), &QProcess::finished, process.data(), &QObject::deleteLater);
        }
    }
}

QCoro::Task<json> EngineLink::send(std::shared_ptr<EngineLink> self, QString queryText, bool mutation,
                                   QByteArray transaction) {
    const QByteArray body =
        QByteArray::fromStdString(json{{"query", queryText.toStdString()}, {"variables", json::object()}}.dump());
    return post(std::move(self), QByteArrayLiteral("/"), body, mutation, std::move(transaction));
}

QCoro::Task<QByteArray> EngineLink::beginTransaction(std::shared_ptr<EngineLink> self, int timeoutMs) {
    const QByteArray body = QByteArray::fromStdString(json{{"timeout", timeoutMs}}.dump());
    // Named, not temporaries of the co_await: g++ 12 mishandles those.
    const QByteArray path = QByteArrayLiteral("/transaction/start");
    const QByteArray none;
    const json data = co_await post(self, path, body, /*mutation=*/true, none);
    if (!data.is_object() || !data.contains("id") || !data["id"].is_string() || data["id"].get<std::string>().empty())
        throw PrismaError(QStringLiteral("The query engine opened no transaction"));
    co_return QByteArray::fromStdString(data["id"].get<std::string>());
}

QCoro::Task<void> EngineLink::endTransaction(std::shared_ptr<EngineLink> self, QByteArray transaction, bool commit) {
    const QByteArray path = "/transaction/" + QByteArray(transaction).toPercentEncoding() +
                            (commit ? QByteArrayLiteral("/commit") : QByteArrayLiteral("/rollback"));
    const QByteArray body = QByteArrayLiteral("{}");
    const QByteArray none;
    co_await post(self, path, body, /*mutation=*/true, none);
}

QCoro::Task<json> EngineLink::post(std::shared_ptr<EngineLink> self, QByteArray path, QByteArray body, bool mutation,
                                   QByteArray transaction) {
    struct Counted {
        int& sends;
        explicit Counted(int& n) : sends(++n) {}
        ~Counted() { --sends; }
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
    } counted(self->sends_);
    const SlowCall slow;
    co_await start(self);
    const quint64 stops = self->stops_;
    QString lastError;
    // The process that the last attempt found not listening at the engine's port, if any.
    qint64 refusedBy = 0;
    for (int attempt = 1; attempt <= retry_rule::kAttempts; ++attempt) {
        // An engine whose process has exited (killed, crashed), or that no longer listens, is
        // stopped: this attempt starts a new one on the link's port (unless another request has
        // already), and the operator hears when that fails.
        const bool deaf = refusedBy != 0 && refusedBy == self->processId() && !self->starting_;
        if (attempt > 1 && (!self->isRunning() || deaf)) {
            if (deaf) self->killNow();
            try {
                co_await start(self);
            } catch (const PrismaError&) {
                operator_notices::notice(molv::tr(QStringLiteral("dbEngineLost")));
                throw;
            }
        }
        const int limitMs = queryTimeoutMs();
        const qint64 asked = self->processId();
        const KeepAliveClient::Reply reply = co_await self->http_->exchange(
            QLatin1String(kHost), static_cast<quint16>(self->port_),
            engineRequest(path, body, mutation, self->token_, transaction), {limitMs, limitMs, limitMs, limitMs});
        if (reply.timedOut) {
            // A stalled engine is not asked again: the request may have been carried out, and ten
            // more waits would hold the caller for minutes.
            const QString message =
                QStringLiteral("The query engine did not answer within %1 s").arg(queryTimeoutMs() / 1000.0);
            self->emitEvent({EngineEvent::Kind::Error, message, {}});
            throw PrismaTimeoutError(message);
        }
        refusedBy = reply.refused ? asked : 0;
        // Named, not a temporary of the co_await: g++ 12 destroys those twice.
        QCoro::Task<Answer> decoding = decodeAnswer(reply, mutation);
        Answer answer = co_await std::move(decoding);
        lastError = answer.failure;
        if (lastError.isEmpty() || !answer.retry) {
            if (!lastError.isEmpty()) throw PrismaError(lastError);
            co_return replyData(std::move(answer.body), reply.status, [&self](const QString& message) {
                self->emitEvent({EngineEvent::Kind::Error, message, {}});
            });
        }
        // The engine was stopped under this request: asking again would only knock on a closed port
        // (or one that another program took since).
        if (self->stops_ != stops) throw PrismaError(stoppedText());
        if (attempt == retry_rule::kAttempts) break;
        const int ms = retry_rule::pauseMs(attempt, retry_rule::randomFactor());
        self->emitEvent({EngineEvent::Kind::Warn,
                         QStringLiteral("Attempt %1/%2 failed for querying: %3")
                             .arg(attempt)
                             .arg(retry_rule::kAttempts)
                             .arg(lastError),
                         {}});
        self->emitEvent({EngineEvent::Kind::Info, QStringLiteral("Retrying after %1ms").arg(ms), {}});
        co_await pause(ms);
        lastError.clear();
    }
    throw PrismaError(lastError);
}

} // namespace molv
