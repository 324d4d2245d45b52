// The shell's pages that stand in for the printer pages not built yet: a placeholder naming its
// page, the basic settings form with its row buttons, and the users placeholder through which
// administrators reach the user dialog.
#pragma once
#include "app/request/http_api.h"

#include <QWidget>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace molv {

class DynamicFormScreen;
class InsButton;

class SettingPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit SettingPlaceholder(QString key, QWidget* parent = nullptr);
    QString key() const { return key_; }
    QString text() const;

protected:
    QVBoxLayout* column() const { return column_; }

private:
    void retranslate();
    QString key_;
    QVBoxLayout* column_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* note_ = nullptr;
};

// "basicSet": the current model's BasicSettingList in the settings form; the form follows the
// count notice (a new model's fields, or nothing at 0).
class BasicSettingForm : public QWidget {
    Q_OBJECT
public:
    explicit BasicSettingForm(QWidget* parent = nullptr);
    DynamicFormScreen* form() const { return form_; }

private:
    void rebuild();
    std::shared_ptr<QMap<QString, nlohmann::ordered_json>> formData_;
    DynamicFormScreen* form_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    CountBroadcast::Subscription subscription_;
};

// "user": offers administrators the add-user dialog and the edit of their own row.
class UserPlaceholder : public SettingPlaceholder {
    Q_OBJECT
public:
    explicit UserPlaceholder(QWidget* parent = nullptr);
    InsButton* addButton() const { return add_; }
    InsButton* editOwnButton() const { return editOwn_; }

private:
    InsButton* add_ = nullptr;
    InsButton* editOwn_ = nullptr;
};

} // namespace molv
