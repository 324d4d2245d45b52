// The small text field of the instruction-test panel: always enabled, no hint, thin black border.
#pragma once
#include <QLineEdit>
#include <functional>

namespace molv {

class InputDot : public QLineEdit {
    Q_OBJECT
public:
    enum class Keyboard { number, text };
    InputDot(double width, const QString& value, std::function<void(const QString&)> onChanged,
             Keyboard keyboard = Keyboard::text, QWidget* parent = nullptr);

    // The owner's value; never reported.
    void setValue(const QString& value);

private:
    std::function<void(const QString&)> onChanged_;
};

} // namespace molv
