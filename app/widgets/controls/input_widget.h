// The labelled one-line text field of the forms and dialogs. The owner passes the value in with
// setValue (a non-empty value that differs replaces the text, cursor at the end; the empty value
// clears the field); every edit goes to onChanged with the whole text.
#pragma once
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace molv {

// An edit filter: (text before the edit, text after it) -> the text to keep.
using InputFilter = std::function<QString(const QString& previous, const QString& next)>;

struct InputWidgetOptions {
    QString label;
    double labelWidth = 120;
    double width = 200;
    // Set: the field is `width` wide where its row has room and narrows to this where it has not.
    std::optional<double> minWidth;
    double height = 35;
    QString value;
    bool enabled = true;
    std::function<void(const QString&)> onChanged;
    bool obscure = false;
    QList<InputFilter> filters;
    QString hintText;
    bool filled = false;
    std::optional<QColor> fillColor; // default 0xFFF4F5F6 when filled
    std::optional<QColor> borderColor; // default 0xFF7A7A7A
    QWidget* prefix = nullptr; // shown inside the field, at its start
    QWidget* suffix = nullptr; // shown inside the field, at its end
};

class InputWidget : public QWidget {
    Q_OBJECT
public:
    explicit InputWidget(InputWidgetOptions options, QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setEnabledField(bool enabled);
    void setObscure(bool obscure);
    void setOnChanged(std::function<void(const QString&)> onChanged) { options_.onChanged = std::move(onChanged); }

    QString text() const;
    QLineEdit* field() const { return field_; }
    QLabel* labelBox() const { return label_; }

    QSize sizeHint() const override;

private:
    void edited(const QString& next);

    InputWidgetOptions options_;
    QLabel* label_ = nullptr;
    QLineEdit* field_ = nullptr;
    QString previous_;
};

} // namespace molv
