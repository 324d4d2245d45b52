// The text box of the settings form: plain text, whole number, password or four-line text, with
// an optional length limit and character pattern. Controlled by its owner: setValue never
// reports; every edit and every focus-loss correction of a number goes to onChanged.
#pragma once
#include "app/widgets/controls/text_filter.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace molv {

struct InsInputOptions {
    QString value;
    QString type = QStringLiteral("input"); // "input", "inputNumber", "password", "textarea"
    std::optional<int> maxLength;
    std::optional<qint64> max;
    std::optional<qint64> min;
    double width = 230;
    // Set: the box is `width` wide where its row has room and narrows to this where it has not.
    std::optional<double> minWidth;
    QString pattern;
    bool readOnly = false;
    std::function<void(const QString&)> onChanged;
};

class InsInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFontSize = 14;

    explicit InsInput(InsInputOptions options, QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setReadOnly(bool readOnly);
    // The limits a number is corrected to on leaving the box.
    void setBounds(std::optional<qint64> min, std::optional<qint64> max) {
        options_.min = min;
        options_.max = max;
    }
    void setOnChanged(std::function<void(const QString&)> onChanged) { options_.onChanged = std::move(onChanged); }

    QString text() const { return current_; }
    const InsInputOptions& options() const { return options_; }
    bool isNumber() const { return options_.type == QLatin1String("inputNumber"); }
    bool isPassword() const { return options_.type == QLatin1String("password"); }
    bool isTextArea() const { return options_.type == QLatin1String("textarea"); }

    // The editing widget (a line edit, or a plain text edit for "textarea").
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* textArea() const { return area_; }
    QCheckBox* showPasswordBox() const { return showPassword_; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited(const QString& next, int cursor);
    void correctOnFocusLoss();
    void showInEditor(const QString& text, int cursor);
    void report(const QString& text);
    void applyReadOnly();

    InsInputOptions options_;
    text_filter::Rules rules_;
    QString current_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* area_ = nullptr;
    QCheckBox* showPassword_ = nullptr;
    bool settingText_ = false;
};

} // namespace molv
