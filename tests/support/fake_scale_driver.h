// A scriptable stand-in for the scale driver (tests): it records the commands it receives,
// answers each as told (an integer, an error, "not implemented", a text, or no answer at all), and
// sends readings, well-formed or not, as the driver would.
#pragma once
#include "platform/engine/method_channel.h"

#include <QCborMap>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace molv::scale {

class FakeScaleDriver {
public:
    enum class Answer { Integer, Error, NotImplemented, NotAnInteger, NoReply };

    struct Message {
        std::string name;
        QCborMap arguments;
    };

    // Takes the platform side of the channel; the destructor gives it back. Every command is
    // answered with the integer 0 until told otherwise.
    FakeScaleDriver();
    ~FakeScaleDriver();
    FakeScaleDriver(const FakeScaleDriver&) = delete;
    FakeScaleDriver& operator=(const FakeScaleDriver&) = delete;

    void answer(const QString& method, Answer answer, qint64 value = 0);
    QStringList commands() const;
    void clearCommands();

    // Sends "weightChangedCallback" with these arguments.
    QCoro::Task<MethodResult> send(QCborMap arguments) const;

    // A well-formed reading with the weights as decimal texts.
    static QCborMap reading(const QString& mode, const QString& unit, const QString& net, const QString& tare,
                            const QString& gross = QStringLiteral("0.000"));
    // Readings that must be dropped: a required field missing or of another type.
    static std::vector<Message> malformedReadings();
    // Readings that must arrive with both weights read as 0.
    static std::vector<Message> unreadableWeights();

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace molv::scale
