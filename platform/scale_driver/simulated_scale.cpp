/*
 * Joins a ScaleModel to the scale channel: calls from the app, timer ticks and feed lines change
 * the model, and report() then sends its current reading as a message. The constructor already
 * answers calls, but readings at intervals begin with start(). Under the program each tick picks
 * the load; under standard input a tick just repeats the last state.
 */
#include "platform/scale_driver/simulated_scale.h"

#include "platform/engine/detach.h"
#include "platform/engine/method_channel.h"
#include "platform/engine/settings.h"
#include "platform/scale_driver/feed_line.h"
#include "platform/scale_driver/stdin_lines.h"

#include <QPointer>
#include <QTimer>
#include <cstdio>

namespace molv::scale {

namespace {

// Takes the message by value so that the coroutine's own frame holds it after report() has
// returned.
QCoro::Task<void> deliver(QCborMap message) {
    // The app's answer to a reading carries nothing the scale needs.
    co_await MethodChannels::invoke(kChannelName, ChannelSide::Platform, QStringLiteral("weightChangedCallback"),
                                    message);
}

} // namespace

std::optional<SimulatedScale::Feed> SimulatedScale::feedFromArguments(const QStringList& arguments) {
    // Whole arguments are compared, and standard input wins when both switches are given.
    if (arguments.contains(QLatin1String("--sim-scale=stdin"))) return Feed::Stdin;
    if (arguments.contains(QLatin1String("--sim-scale"))) return Feed::Program;
    return std::nullopt;
}

const QList<double>& SimulatedScale::programLoads() {
    static const QList<double> loads{0.0, 0.35, 1.5, 1.5, 2.125, 0.8};
    return loads;
}

SimulatedScale::SimulatedScale(QObject* parent) : QObject(parent) {
    // The handler is held by the channel, not by this object, so it checks a guarded pointer that
    // turns null when the scale is destroyed.
    QPointer<SimulatedScale> self(this);
    MethodChannels::setHandler(kChannelName, ChannelSide::Platform, [self](const MethodCall& call, MethodReply reply) {
        if (!self) {
            reply(MethodResult::notImplemented());
            return;
        }
        if (call.method == QLatin1String("zero")) {
            reply(MethodResult::success(self->model_.zero()));
        } else if (call.method == QLatin1String("tare")) {
            reply(MethodResult::success(self->model_.tare()));
        } else if (call.method == QLatin1String("exitTare")) {
            self->model_.exitTare();
            reply(MethodResult::success(0));
        } else {
            reply(MethodResult::notImplemented());
            // An unknown method changes nothing, so no reading follows; the known ones reply first
            // and report afterwards.
            return;
        }
        self->report();
    });
}

SimulatedScale::~SimulatedScale() {
    MethodChannels::setHandler(kChannelName, ChannelSide::Platform, {});
}

void SimulatedScale::start(Feed feed) {
    program_ = feed == Feed::Program;
    if (program_) model_.setLoad(programLoads().first());
    // A repeated start reuses the timer, so tick() stays connected just once.
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &SimulatedScale::tick);
    }
    timer_->start(Settings::instance().timeoutMs(QStringLiteral("scale_sim_interval"), 500));
    if (feed == Feed::Stdin) {
        auto* lines = new StdinLines(this);
        connect(lines, &StdinLines::lineRead, this, [this](const QByteArray& line) { feedLine(line); });
        lines->start();
    }
    report();
}

bool SimulatedScale::feedLine(const QByteArray& line) {
    if (line.trimmed().isEmpty()) return false;
    QString error;
    const auto update = parseFeedLine(line, &error);
    if (!update) {
        std::fprintf(stderr, "simulated scale: line ignored: %s\n", error.toUtf8().constData());
        return false;
    }
    if (update->load) model_.setLoad(*update->load);
    if (update->unit) model_.setUnit(*update->unit);
    if (update->status) model_.setStatus(*update->status);
    report();
    return true;
}

void SimulatedScale::tick() {
    if (program_) {
        ++ticks_;
        const auto& loads = programLoads();
        // Integer division holds each load: ticks 1 to 5 give index 0 (0.0), tick 6 gives index 1
        // (0.35), and tick 36 wraps round to index 0.
        model_.setLoad(loads.at((ticks_ / ticksPerLoad) % loads.size()));
    }
    report();
}

void SimulatedScale::report() {
    detach(deliver(model_.reading().toMessage()));
}

} // namespace molv::scale
