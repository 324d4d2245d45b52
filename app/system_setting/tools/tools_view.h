// The pieces the tools page's two sections share: its controls and what each section keeps of
// what it shows. The shell is tools.cpp; the instruction test is drawn in tools_instruction_test.cpp,
// the stored files in tools_file_manage.cpp.
#pragma once
#include "app/system_setting/tools/tools.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace molv {

class InsButton;
class InsRadioGroup;
class SelectWidget;

namespace tools_view {

InsButton* button(const QString& key, std::function<void()> onPressed, QWidget* parent);
QLabel* label(const QString& text, QWidget* parent);
// An 8- or 9-line field whose typing goes to the owner without a rebuild.
QPlainTextEdit* textField(const QString& name, const QString& text, int lines, double width,
                          std::function<void(const QString&)> onChanged, QWidget* parent);
class Slot;

} // namespace tools_view

struct Tools::IntroTest {
    QLineEdit* path = nullptr;
    QPlainTextEdit* data = nullptr;
    QString shownData;
    tools_view::Slot* read = nullptr;
    QPlainTextEdit* received = nullptr;
    QString shownReceived;
    SelectWidget* mode = nullptr;
    InsRadioGroup* format = nullptr;
    tools_view::Slot* loop = nullptr;
    tools_view::Slot* count = nullptr;
    tools_view::Slot* receive = nullptr;
    tools_view::Slot* length = nullptr;
    QCheckBox* clear = nullptr;
    tools_view::Slot* action = nullptr;
};

// What the stored-files section shows; it is drawn again when this changes.
struct Tools::FilesShown {
    bool shown = false;
    QStringList types;
    std::optional<QString> chosenType;
    QString path;
    bool positionShown = false;
    int position = 0;
    QMap<QString, QStringList> lists;
    QList<int> selections;
    QString charset;
    bool operator==(const FilesShown&) const = default;
};

} // namespace molv
