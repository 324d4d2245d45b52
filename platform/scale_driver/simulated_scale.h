// A simulated weighing scale on the platform side of the scale channel. It reports a reading at
// every tick, answers "zero" and "tare" with an integer and takes "exitTare". Its load either
// follows a fixed program or comes from JSON lines on standard input (see feed_line.h).
// It invents weights, so it is attached only when asked for (a switch of the runner, tests).
#pragma once
#include "platform/scale_driver/scale_model.h"

#include <QObject>
#include <QStringList>
#include <optional>

class QTimer;

namespace molv::scale {

class SimulatedScale : public QObject {
    Q_OBJECT
public:
    enum class Feed { Program, Stdin };

    // "--sim-scale" gives the program, "--sim-scale=stdin" the JSON lines; nothing without either.
    static std::optional<Feed> feedFromArguments(const QStringList& arguments);
    // The loads of the program, in turn, each held for a few ticks.
    static const QList<double>& programLoads();
    static constexpr int ticksPerLoad = 6;

    // Takes the platform side of the channel; the destructor gives it back.
    explicit SimulatedScale(QObject* parent = nullptr);
    ~SimulatedScale() override;

    // Ticks every "scale_sim_interval" (500 ms); with Feed::Stdin it also reads standard input.
    void start(Feed feed);
    // Applies one feed line and reports at once; false (nothing changed) when it is not understood.
    bool feedLine(const QByteArray& line);
    // Advances the program by one tick and reports (the timer's step).
    void tick();

    ScaleModel& model() { return model_; }

private:
    void report();

    ScaleModel model_;
    QTimer* timer_ = nullptr;
    bool program_ = false;
    int ticks_ = 0;
};

} // namespace molv::scale
