// The weighing scale as a small state machine: what lies on the platter, the zero offset and the
// stored tare, and the reading that the driver reports from them.
#pragma once
#include <QCborMap>
#include <QString>
#include <QStringView>
#include <optional>

namespace molv::scale {

inline const QString kChannelName = QStringLiteral("com.orvel.molv_link.scale.channel");
inline const QString kTareMode = QStringLiteral("Tare");
inline const QString kNormalMode = QStringLiteral("Normal");

// Weights travel as decimal texts with three decimals, always in the C locale (the process locale
// may use a decimal comma). NaN and infinities become 0; so does -0.000.
QString formatWeight(double value);
// A decimal text in the C locale; blanks around it are allowed. NaN and infinities read as 0,
// anything else unreadable gives nothing.
std::optional<double> parseWeight(QStringView text);

struct ScaleReading {
    QString mode;
    QString unit;
    QString status;
    bool zero = true;
    double netWeight = 0;
    double tareWeight = 0;
    double grossWeight = 0;

    // The arguments of "weightChangedCallback".
    QCborMap toMessage() const;
};

class ScaleModel {
public:
    // The weight on the platter, before the zero offset and the tare.
    void setLoad(double load);
    double load() const { return load_; }
    void setUnit(QString unit) { unit_ = std::move(unit); }
    void setStatus(QString status) { status_ = std::move(status); }

    // Each answers the driver's result code: 0 when done.
    int zero();
    int tare();
    void exitTare();

    bool isTareMode() const { return tareMode_; }
    ScaleReading reading() const;

private:
    double gross() const { return load_ - offset_; }

    double load_ = 0;
    double offset_ = 0;
    double tare_ = 0;
    bool tareMode_ = false;
    QString unit_ = QStringLiteral("kg");
    QString status_ = QStringLiteral("stable");
};

} // namespace molv::scale
