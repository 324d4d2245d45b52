// The screens' side of the operator notices: a notice is a toast, a busy phase the loading overlay.
#pragma once
#include "app/tool/operator_notices.h"

namespace molv {

class OperatorNoticesView : public OperatorNotices {
public:
    // Registers an OperatorNoticesView for the device link and the store.
    static void install();

    void notice(const QString& text) override;
    void busy(const QString& label) override;
    void idle() override;
};

} // namespace molv
