#include "app/system_setting/tools/tools.h"

#include "app/const/app_colors.h"
#include "app/request/http_api.h"
#include "app/system_setting/tools/tools_state.h"
#include "app/widgets/controls/app_style.h"
#include "app/widgets/controls/input_dot.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_button.h"
#include "app/widgets/controls/ins_radio_group.h"
#include "app/widgets/controls/panel.h"
#include "app/widgets/controls/select_widget.h"
#include "app/widgets/controls/temp_list.h"
#include "platform/engine/detach.h"
#include "platform/ui/screen_scale.h"
#include "platform/ui/translator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace molv {

namespace {

InsButton* button(const QString& key, std::function<void()> onPressed, QWidget* parent) {
    auto* b = new InsButton(InsButtonOptions{key, Qt::white, AppColors::theme(), ssp(16), std::nullopt, std::nullopt,
                                             false, std::move(onPressed), true},
                            parent);
    b->setObjectName(key);
    return b;
}

QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// An 8- or 9-line field whose typing goes to the owner without a rebuild.
QPlainTextEdit* textField(const QString& name, const QString& text, int lines, double width,
                          std::function<void(const QString&)> onChanged, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setPlainText(text);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 12);
    if (width > 0) field->setFixedWidth(int(width));
    QObject::connect(field, &QPlainTextEdit::textChanged, field,
                     [field, onChanged = std::move(onChanged)] { onChanged(field->toPlainText()); });
    return field;
}

// A check box, or an inert empty box of its size in its place.
QWidget* checkBox(const QString& name, bool checked, bool inert, std::function<void(bool)> onToggled, QWidget* parent) {
    if (inert) {
        auto* box = new QWidget(parent);
        box->setObjectName(name + QStringLiteral("Inert"));
        box->setFixedSize(20, 20);
        return box;
    }
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setChecked(checked);
    QObject::connect(box, &QCheckBox::toggled, box, std::move(onToggled));
    return box;
}

} // namespace

Tools::Tools(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("page_adminTools"));
    state_ = new ToolsState(this);
    state_->setContext(this);
    state_->initState();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(sw(20)), int(sh(20)), int(sw(20)), int(sh(20)));
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll_);
    connect(state_, &ToolsState::changed, this, &Tools::scheduleBuild);
    build();
}

void Tools::scheduleBuild() {
    // Controls report from inside their own handlers: they are replaced once those have returned.
    if (buildPending_) return;
    buildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        buildPending_ = false;
        build();
    });
}

void Tools::build() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("toolsContent"));
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(buildIntroTest());
    if (state_->fileManageShown() && HttpApi::batchIdsList().size() <= 1) layout->addWidget(buildFileManage());
    layout->addStretch();
    const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(content);
    scroll_->verticalScrollBar()->setValue(scrolled);
}

QWidget* Tools::buildIntroTest() {
    ToolsState* s = state_;
    const int printers = int(HttpApi::batchIdsList().size());
    auto* body = new QWidget;
    auto* columns = new QHBoxLayout(body);

    auto* left = new QVBoxLayout;
    auto* pathRow = new QHBoxLayout;
    auto* path = new QLineEdit(body);
    path->setObjectName(QStringLiteral("instructionFilePath"));
    path->setEnabled(false);
    path->setPlaceholderText(s->filePath());
    pathRow->addWidget(path, 1);
    pathRow->addWidget(button(
        QStringLiteral("fileLoading"), [s] { detach(s->importFile()); }, body));
    left->addLayout(pathRow);
    const double fieldWidth = ScreenScale::instance().fractionOfWidth(0.3);
    left->addWidget(textField(
        QStringLiteral("instructionData"), ToolsState::dataText(), 8, fieldWidth,
        [](const QString& t) { ToolsState::dataText() = t; }, body));
    if (printers < 2)
        left->addWidget(button(
                            QStringLiteral("read"), [s] { detach(s->readData()); }, body),
                        0, Qt::AlignLeft);
    left->addWidget(textField(
        QStringLiteral("instructionReceived"), s->receivedText(), 8, fieldWidth,
        [s](const QString& t) { s->setReceivedText(t); }, body));
    left->addStretch();

    auto* right = new QVBoxLayout;
    auto row = [&right] {
        auto* r = new QHBoxLayout;
        right->addLayout(r);
        return r;
    };
    auto* modeRow = row();
    modeRow->addWidget(label(molv::tr(QStringLiteral("loadingMode")), body));
    SelectWidgetOptions mode;
    mode.items = s->loadingModeChoices();
    mode.value = s->loadingMode();
    mode.width = 210;
    mode.height = 35;
    mode.onChanged = [s](const QVariant& v) { s->setLoadingMode(v.toString()); };
    auto* modeBox = new SelectWidget(mode, body);
    modeBox->setObjectName(QStringLiteral("loadingModeSelect"));
    modeRow->addWidget(modeBox);
    modeRow->addStretch();

    auto* formatRow = row();
    formatRow->addWidget(label(molv::tr(QStringLiteral("sendOption")), body));
    QList<SelItem> formats;
    for (const SelItem& f : s->sendFormatChoices()) formats.append({molv::tr(f.label), f.value});
    auto* radios = new InsRadioGroup(
        formats, s->sendFormat(), false, [s](const QString& v) { s->setSendFormat(v.toInt()); }, body);
    radios->setObjectName(QStringLiteral("sendFormat"));
    formatRow->addWidget(radios);
    formatRow->addStretch();

    auto* loopRow = row();
    loopRow->addWidget(checkBox(
        QStringLiteral("loopSend"), s->loopSend(), s->sendReceive(), [s](bool on) { s->setLoopSend(on); }, body));
    loopRow->addWidget(label(molv::tr(QStringLiteral("loopSend")), body));
    if (printers > 0) {
        auto* count = label(QString::number(s->sentCount() / printers), body);
        count->setObjectName(QStringLiteral("sentCount"));
        loopRow->addWidget(count);
    }
    loopRow->addWidget(label(molv::tr(QStringLiteral("nums")), body));
    loopRow->addStretch();

    auto* intervalRow = row();
    intervalRow->addWidget(label(molv::tr(QStringLiteral("sendInterval")), body));
    auto* interval = new InputDot(
        60, QString::number(s->interval()), [s](const QString& t) { s->setIntervalText(t); },
        InputDot::Keyboard::number, body);
    interval->setObjectName(QStringLiteral("sendIntervalField"));
    intervalRow->addWidget(interval);
    intervalRow->addWidget(label(QStringLiteral(" (>100)"), body));
    intervalRow->addWidget(label(molv::tr(QStringLiteral("ms")), body));
    intervalRow->addStretch();

    if (printers <= 1) {
        auto* receiveRow = row();
        receiveRow->addWidget(checkBox(
            QStringLiteral("sendReceive"), s->sendReceive(), s->loopSend(), [s](bool on) { s->setSendReceive(on); },
            body));
        receiveRow->addWidget(label(molv::tr(QStringLiteral("sendReceive")), body));
        receiveRow->addStretch();
    }
    if (printers < 2) {
        auto* lengthRow = row();
        lengthRow->addWidget(label(molv::tr(QStringLiteral("dataLength")), body));
        auto* length = new InputDot(
            80, QString::number(s->dataLength()), [s](const QString& t) { s->setDataLengthText(t); },
            InputDot::Keyboard::text, body);
        length->setObjectName(QStringLiteral("dataLengthField"));
        lengthRow->addWidget(length);
        lengthRow->addStretch();
    }
    auto* clearRow = row();
    clearRow->addWidget(checkBox(
        QStringLiteral("sendClear"), s->clearAfterSend(), false, [s](bool on) { s->setClearAfterSend(on); }, body));
    clearRow->addWidget(label(molv::tr(QStringLiteral("sendClear")), body));
    clearRow->addStretch();
    if (s->isLooping())
        right->addWidget(button(
                             QStringLiteral("stop"), [s] { s->stopCommand(); }, body),
                         0, Qt::AlignLeft);
    else
        right->addWidget(button(
                             QStringLiteral("send"), [s] { detach(s->sendCommand()); }, body),
                         0, Qt::AlignLeft);
    right->addWidget(button(
                         QStringLiteral("clear"), [s] { s->clearData(); }, body),
                     0, Qt::AlignLeft);
    right->addStretch();

    columns->addLayout(left);
    columns->addSpacing(int(sw(30)));
    columns->addLayout(right);
    columns->addStretch();
    auto* panel = new Panel(molv::tr(QStringLiteral("instructionTesting")), body);
    panel->setObjectName(QStringLiteral("instructionTestPanel"));
    return panel;
}

QWidget* Tools::buildFileManage() {
    ToolsState* s = state_;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);

    auto* choose = new QFrame(body);
    choose->setFrameShape(QFrame::StyledPanel);
    auto* chooseColumn = new QVBoxLayout(choose);
    SelectWidgetOptions type;
    type.items = s->fileTypeChoices();
    type.value = s->chosenFileType() ? QVariant(*s->chosenFileType()) : QVariant();
    type.label = molv::tr(QStringLiteral("fileType"));
    type.labelWidth = 120;
    type.width = 250;
    type.height = 35;
    type.onChanged = [s](const QVariant& v) { s->setChosenFileType(v.toString()); };
    auto* typeBox = new SelectWidget(type, choose);
    typeBox->setObjectName(QStringLiteral("fileTypeSelect"));
    chooseColumn->addWidget(typeBox, 0, Qt::AlignLeft);
    auto* pathRow = new QHBoxLayout;
    InputWidgetOptions path;
    path.label = molv::tr(QStringLiteral("fileName"));
    path.labelWidth = 120;
    path.width = 250;
    path.height = 35;
    path.value = s->chosenFilePath();
    path.onChanged = [](const QString&) {}; // the chosen path comes from the file dialog only
    auto* pathField = new InputWidget(path, choose);
    pathField->setObjectName(QStringLiteral("fileNameField"));
    pathRow->addWidget(pathField);
    pathRow->addWidget(button(
        QStringLiteral("..."), [s] { detach(s->chooseFileType()); }, choose));
    pathRow->addWidget(button(
        QStringLiteral("down"), [s] { detach(s->downFileManage()); }, choose));
    pathRow->addStretch();
    chooseColumn->addLayout(pathRow);
    if (s->chosenFileType() == QStringLiteral("图片") && s->checkPrintIsPos(QStringLiteral("图片"))) {
        SelectWidgetOptions position;
        position.items = s->imagePositionChoices();
        position.value = static_cast<int>(s->imagePosition());
        position.label = molv::tr(QStringLiteral("imgPosition"));
        position.labelWidth = 120;
        position.width = 250;
        position.onChanged = [s](const QVariant& v) {
            s->setImagePosition(static_cast<tools_rules::ImagePosition>(std::clamp(v.toInt(), 0, 2)));
        };
        auto* positionBox = new SelectWidget(position, choose);
        positionBox->setObjectName(QStringLiteral("imgPositionSelect"));
        chooseColumn->addWidget(positionBox, 0, Qt::AlignLeft);
    }
    column->addWidget(choose);

    // Three to a row: a list takes 0.2 of the window's width and the page about three quarters.
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(20);
    lists->setVerticalSpacing(20);
    int placed = 0;
    const auto place = [lists, &placed](QWidget* w) {
        lists->addWidget(w, placed / 3, placed % 3, Qt::AlignTop | Qt::AlignLeft);
        ++placed;
    };
    struct Buttons {
        const char* list;
        const char* print;
        const char* deleteOne;
        const char* last;
    };
    const QMap<QString, QStringList> keys = {
        {QStringLiteral("bitmaps"), {"getImages", "printSelPic", "delSelPic", "delAllPic"}},
        {QStringLiteral("labels"), {"getAllTem", "printSelTem", "delSelTem", "delAllTem"}},
        {QStringLiteral("autoform"), {"getAutoTem", "printAutoTem", "delAutoTem", "autoLabelMode"}},
        {QStringLiteral("fonts"), {"queryFont", "delSeFont", "delAllFont"}},
    };
    for (const tools_rules::FileKind& kind : tools_rules::fileKinds()) {
        if (!tools_rules::isEnabled(s->fileConfig(), kind)) continue;
        const QString name = kind.listName;
        const QStringList k = keys.value(name);
        QList<QWidget*> buttons;
        buttons << button(
            k[0], [s, name] { detach(s->getListAll(name)); }, nullptr);
        if (name == QLatin1String("fonts")) {
            buttons << button(
                k[1], [s, name] { detach(s->deleteSelect(name)); }, nullptr);
            buttons << button(
                k[2], [s, name] { detach(s->deleteAll(name)); }, nullptr);
        } else {
            buttons << button(
                k[1], [s, name] { detach(s->printSelect(name)); }, nullptr);
            buttons << button(
                k[2], [s, name] { detach(s->deleteSelect(name)); }, nullptr);
            if (name == QLatin1String("autoform"))
                buttons << button(
                    k[3], [s] { detach(s->autoLabel()); }, nullptr);
            else
                buttons << button(
                    k[3], [s, name] { detach(s->deleteAll(name)); }, nullptr);
        }
        auto* list = new TempList(
            kind.key, s->list(name), buttons, s->selection(name), [s, name](int i) { s->select(name, i); }, body);
        list->setObjectName(QStringLiteral("list_") + name);
        list->setFixedWidth(int(ScreenScale::instance().fractionOfWidth(0.2)));
        place(list);
    }
    if (tools_rules::isEnabled(s->fileConfig(), *tools_rules::kindByList(QStringLiteral("fonts")))) {
        auto* print = new QWidget(body);
        print->setObjectName(QStringLiteral("textPrintBlock"));
        print->setFixedWidth(int(ScreenScale::instance().fractionOfWidth(0.2)));
        auto* printColumn = new QVBoxLayout(print);
        printColumn->addWidget(label(molv::tr(QStringLiteral("enterTextTip")), print));
        auto* text = textField(
            QStringLiteral("testText"), s->testText(), 9, 0, [s](const QString& t) { s->setTestText(t.left(256)); },
            print);
        printColumn->addWidget(text);
        SelectWidgetOptions charset;
        charset.items = s->characterSetChoices();
        charset.value = s->chosenCharacterSet().isEmpty() ? QVariant() : QVariant(s->chosenCharacterSet());
        // Its title above the box: the narrow column leaves no room beside it in every language.
        printColumn->addWidget(label(molv::tr(QStringLiteral("characterSet")), print));
        charset.labelWidth = 0;
        charset.width = 238;
        charset.onChanged = [s](const QVariant& v) { s->setChosenCharacterSet(v.toString()); };
        auto* charsetBox = new SelectWidget(charset, print);
        charsetBox->setObjectName(QStringLiteral("characterSetSelect"));
        printColumn->addWidget(charsetBox);
        auto* printSend = button(
            QStringLiteral("send"), [s] { detach(text_print::testTextPrint(s->textPrintInput())); }, print);
        printSend->setObjectName(QStringLiteral("textPrintSend")); // the instruction test has a "send" too
        printColumn->addWidget(printSend);
        printColumn->addStretch();
        place(print);
    }
    lists->setColumnStretch(3, 1);
    column->addLayout(lists);
    auto* panel = new Panel(molv::tr(QStringLiteral("fileManagement")), body);
    panel->setObjectName(QStringLiteral("fileManagePanel"));
    return panel;
}

} // namespace molv
