// Collects what a state reports (its notices and busy phases), for tests of states without a view.
#pragma once
#include "app/tool/reports.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace molv::test {

class ReportLog {
public:
    explicit ReportLog(const Reports* reports) {
        QObject::connect(reports, &Reports::noticed, &context_, [this](Reports::Kind kind, const QString& text) {
            notices.append(text);
            kinds.append(kind);
        });
        QObject::connect(reports, &Reports::busyChanged, &context_, [this](bool on, const QString& label) {
            busy = on;
            if (on) busyLabels.append(label);
        });
    }

    QString lastNotice() const { return notices.isEmpty() ? QString() : notices.back(); }

    QStringList notices;
    QList<Reports::Kind> kinds;
    QStringList busyLabels; // every label a busy phase began with
    bool busy = false;

private:
    QObject context_;
};

} // namespace molv::test
