// The link to one query-engine process: finding and starting the program, the readiness wait,
// posting queries under the retry rule, and the stop. It trusts only its own child: the engine is
// ready when the child's own start-up line names the port, and every request carries the child's
// token.
#pragma once
#include "app/orm/engine_event.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace molv {

class KeepAliveClient;

class EngineLink : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kExecutableName = "query-engine-windows.exe";
    static constexpr const char* kHost = "127.0.0.1";

    EngineLink(QByteArray schemaBase64, std::map<QString, QString> datasources);
    // Kills a running engine without waiting for it.
    ~EngineLink() override;

    // Pauses between attempts come from here; tests set one that does not wait. Empty restores the timer.
    using DelaySource = std::function<QCoro::Task<void>(int ms)>;
    static void setDelaySource(DelaySource source);

    // Makes every start fail with the message (a data source that must not be used).
    void reject(const QString& message) { rejected_ = message; }

    // Starts the engine unless it runs and waits until it is ready.
    static QCoro::Task<void> start(std::shared_ptr<EngineLink> self);
    // Kills the engine, waits for its exit and forgets it; the port stays.
    static QCoro::Task<void> stop(std::shared_ptr<EngineLink> self);
    // Posts one query text and returns the reply's "data" (an object or null) after the reply rules;
    // a mutation is sent again only when it certainly was not delivered.
    // With a transaction id the query is a step of that transaction.
    static QCoro::Task<nlohmann::ordered_json> send(std::shared_ptr<EngineLink> self, QString queryText, bool mutation,
                                                    QByteArray transaction = {});
    // Opens a store transaction that the engine rolls back unless it is committed within timeoutMs;
    // its id.
    static QCoro::Task<QByteArray> beginTransaction(std::shared_ptr<EngineLink> self, int timeoutMs);
    static QCoro::Task<void> endTransaction(std::shared_ptr<EngineLink> self, QByteArray transaction, bool commit);

    // Kills a running engine without waiting for its exit.
    void kill() { killNow(); }

    bool isRunning() const;
    // Requests under way, their start and their retries included.
    int sendsInFlight() const { return sends_; }
    int port() const { return port_; }
    qint64 processId() const;
    QByteArray schemaBase64() const { return schemaBase64_; }
    // Base64 of [{"name", "url"}, ...] (an empty list when there is no override).
    QByteArray overwriteDatasources() const;
    QStringList arguments() const;

signals:
    void startFinished();
    // The child announced its port, exited or failed to start.
    void childChanged();

private:
    void onOutput();
    void emitEvent(const EngineEvent& event);
    QString findExecutable() const;
    void launch(const QString& program);
    void killNow();
    static QCoro::Task<void> pause(int ms);
    // Posts one body to the path under the retry rule and returns the reply's "data".
    static QCoro::Task<nlohmann::ordered_json> post(std::shared_ptr<EngineLink> self, QByteArray path, QByteArray body,
                                                    bool mutation, QByteArray transaction);
    static QCoro::Task<void> waitUntilReady(std::shared_ptr<EngineLink> self);
    static QCoro::Task<std::optional<QString>> probeStatus(std::shared_ptr<EngineLink> self);

    QByteArray schemaBase64_;
    std::map<QString, QString> datasources_;
    QString rejected_;
    int port_ = 0;
    QPointer<QProcess> process_;
    QByteArray token_;
    QByteArray outputBuffer_;
    bool startupSeen_ = false;
    bool portTaken_ = false; // the child said that another program holds its port
    bool starting_ = false;
    quint64 stops_ = 0; // counts stop(): a request that saw one is not tried again
    int sends_ = 0; // send() calls that have not ended
    QString startError_;
    KeepAliveClient* http_ = nullptr;
};

} // namespace molv
