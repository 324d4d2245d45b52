// The application object: a QApplication whose event delivery never lets an exception escape, and
// which reports the build's version.
#pragma once
#include "platform/engine/export.h"

#include <QApplication>

namespace molv {

class MOLV_ENGINE_EXPORT Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace molv
