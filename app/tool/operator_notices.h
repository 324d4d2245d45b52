// What the device link and the store tell the operator: a short notice, a busy phase and its end.
// They only report; the screens register where it shows (the window's toasts and loading overlay)
// at start-up. With nothing registered a notice goes to the console and a busy phase shows nothing.
#pragma once
#include <QString>
#include <memory>

namespace molv {

class OperatorNotices {
public:
    virtual ~OperatorNotices() = default;
    virtual void notice(const QString& text) = 0;
    virtual void busy(const QString& label) = 0;
    // Ends whatever busy phase is shown.
    virtual void idle() = 0;
};

namespace operator_notices {

// One per process: the device link and the store serve the whole window.
// Answers the one it replaces.
std::shared_ptr<OperatorNotices> setOperatorNotices(std::shared_ptr<OperatorNotices> notices);
// The registered implementation, or null.
OperatorNotices* registered();

void notice(const QString& text);
void busy(const QString& label);
void idle();

} // namespace operator_notices
} // namespace molv
