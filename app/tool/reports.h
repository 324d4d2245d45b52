// What a state tells its view, without knowing how it is shown: notices (a kind and a translated
// text), a busy phase with its label, and the end of it, and a wait shown over it. A state owns one `Reports`; its view binds
// it (app/widgets/report/report_binder.h), tests listen to its signals. The device link and the
// store report through the process-wide one (operator_notices.h).
#pragma once
#include <QMetaMethod>
#include <QObject>
#include <QString>

namespace molv {

class Reports : public QObject {
    Q_OBJECT
public:
    enum class Kind { info, success, failure };

    using QObject::QObject;
    // A state that goes while its busy phase is open (its page or dialog closed mid-job) ends it:
    // the overlay must not stay over the next page.
    ~Reports() override {
        if (busy_) idle();
    }

    void notice(const QString& text, Kind kind = Kind::info) { emit noticed(kind, text); }
    // A busy phase begins (or its label changes); idle() ends it.
    void busy(const QString& label = {}) {
        busy_ = true;
        emit busyChanged(true, label);
    }
    // Ends whatever busy phase is shown, its own or not.
    void idle() {
        busy_ = false;
        emit busyChanged(false, QString());
    }
    bool isBusy() const { return busy_; }
    // A wait that lies over whatever busy phase is shown (a store call that takes long): while it
    // lasts its label is shown; its end puts back the busy phase under it, if that one still runs.
    void waiting(const QString& label) { emit waitChanged(true, label); }
    void waited() { emit waitChanged(false, QString()); }
    // Whether anyone shows the notices.
    bool isHeard() const { return isSignalConnected(QMetaMethod::fromSignal(&Reports::noticed)); }

signals:
    void noticed(molv::Reports::Kind kind, const QString& text);
    void busyChanged(bool busy, const QString& label);
    void waitChanged(bool waiting, const QString& label);

private:
    bool busy_ = false;
};

} // namespace molv
