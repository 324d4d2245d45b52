/*
 * Plays the platform side of the scale channel from a script held in memory. The constructor
 * installs one handler that logs each incoming command and looks up its scripted answer, so an
 * answer set later applies from the next call of that method. Traffic the other way starts with
 * send, which passes a reading to the app side, and the static builders make good and broken
 * readings for it. The log and the script live in a state shared by the fake and its handler.
 */
#include "tests/support/fake_scale_driver.h"

#include "platform/scale_driver/scale_model.h"

#include <QHash>

namespace molv::scale {

struct FakeScaleDriver::State {
    QStringList commands;
    QHash<QString, std::pair<Answer, qint64>> answers;
};

FakeScaleDriver::FakeScaleDriver() : state_(std::make_shared<State>()) {
    // The handler holds the state, so a call that is still queued after the fake is gone is safe.
    MethodChannels::setHandler(kChannelName, ChannelSide::Platform,
                               [state = state_](const MethodCall& call, MethodReply reply) {
                                   state->commands << call.method;
                                   // A method without a script falls back to integer 0. The pair
                                   // is a copy, so changing the script during the reply can't
                                   // affect this answer.
                                   const auto [answer, value] = state->answers.value(call.method, {Answer::Integer, 0});
                                   switch (answer) {
                                   case Answer::Integer: reply(MethodResult::success(value)); break;
                                   case Answer::Error:
                                       reply(MethodResult::error(QStringLiteral("scale"), QStringLiteral("refused")));
                                       break;
                                   case Answer::NotImplemented: reply(MethodResult::notImplemented()); break;
                                   // The call succeeds but carries a text, which tests callers
                                   // that check only for success and not for the value's type.
                                   case Answer::NotAnInteger:
                                       reply(MethodResult::success(QStringLiteral("done")));
                                       break;
                                   // The command is already logged here, so a test can still see
                                   // that it arrived though no reply is made.
                                   case Answer::NoReply: break;
                                   }
                               });
}

FakeScaleDriver::~FakeScaleDriver() {
    // Clears the channel's handler whoever set it, so two fakes must not overlap: the first one
    // destroyed would silence the other.
    MethodChannels::setHandler(kChannelName, ChannelSide::Platform, {});
}

// A second call for the same method replaces the first; the value counts only for Answer::Integer.
void FakeScaleDriver::answer(const QString& method, Answer answer, qint64 value) {
    state_->answers.insert(method, {answer, value});
}

QStringList FakeScaleDriver::commands() const {
    return state_->commands;
}

void FakeScaleDriver::clearCommands() {
    state_->commands.clear();
}

QCoro::Task<MethodResult> FakeScaleDriver::send(QCborMap arguments) const {
    return MethodChannels::invoke(kChannelName, ChannelSide::Platform, QStringLiteral("weightChangedCallback"),
                                  arguments);
}

QCborMap FakeScaleDriver::reading(const QString& mode, const QString& unit, const QString& net, const QString& tare,
                                  const QString& gross) {
    return QCborMap{{QStringLiteral("mode"), mode},        {QStringLiteral("status"), QStringLiteral("stable")},
                    {QStringLiteral("zero"), false},       {QStringLiteral("unit"), unit},
                    {QStringLiteral("netWeight"), net},    {QStringLiteral("tareWeight"), tare},
                    {QStringLiteral("grossWeight"), gross}};
}

std::vector<FakeScaleDriver::Message> FakeScaleDriver::malformedReadings() {
    std::vector<Message> out;
    const QCborMap good =
        reading(QStringLiteral("Normal"), QStringLiteral("kg"), QStringLiteral("1.000"), QStringLiteral("0.000"));
    // Four keys with two variants each, plus the empty map below, make nine messages. Each variant
    // starts from a fresh copy of the good reading, so it has exactly one fault.
    for (const char* key : {"mode", "status", "zero", "unit"}) {
        QCborMap missing = good;
        missing.remove(QString::fromLatin1(key));
        out.push_back({std::string("without ") + key, missing});
        QCborMap wrong = good;
        // A flag where a text belongs, a text where the flag belongs.
        wrong.insert(QString::fromLatin1(key),
                     std::string_view(key) == "zero" ? QCborValue(QStringLiteral("false")) : QCborValue(true));
        out.push_back({std::string("wrong type of ") + key, wrong});
    }
    out.push_back({"empty map", QCborMap{}});
    return out;
}

std::vector<FakeScaleDriver::Message> FakeScaleDriver::unreadableWeights() {
    std::vector<Message> out;
    const QCborMap good =
        reading(QStringLiteral("Normal"), QStringLiteral("kg"), QStringLiteral("1.000"), QStringLiteral("0.000"));
    const std::vector<std::pair<std::string, QCborValue>> bad{
        {"missing", QCborValue()},      {"a word", QStringLiteral("heavy")}, {"a number", 1.5},
        {"nan", QStringLiteral("nan")}, {"inf", QStringLiteral("inf")},      {"decimal comma", QStringLiteral("1,5")}};
    for (const auto& [name, value] : bad) {
        QCborMap m = good;
        // All three weights get the same bad value, while mode, status, zero and unit stay valid.
        for (const char* key : {"netWeight", "tareWeight", "grossWeight"}) {
            if (value.isUndefined())
                m.remove(QString::fromLatin1(key));
            else
                m.insert(QString::fromLatin1(key), value);
        }
        out.push_back({"weights " + name, m});
    }
    return out;
}

} // namespace molv::scale
