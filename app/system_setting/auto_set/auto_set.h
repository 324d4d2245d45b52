// The automatic network setup page (`AutoSet`): "AutoSetIP" opens the broadcast network settings
// dialog, "readSelfTestPage" the self-test page dialog. Each press opens a new dialog.
#pragma once
#include <QWidget>

namespace molv {

class InsButton;

class AutoSet : public QWidget {
    Q_OBJECT
public:
    explicit AutoSet(QWidget* parent = nullptr);

    InsButton* autoSetIpButton() const { return autoSetIp_; }
    InsButton* selfTestButton() const { return selfTest_; }

private:
    void build();

    QWidget* content_ = nullptr;
    InsButton* autoSetIp_ = nullptr;
    InsButton* selfTest_ = nullptr;
};

} // namespace molv
