#include "app/widgets/add_user/add_user.h"

#include "app/authentication/current_user.h"
#include "app/databases/logs_code.h"
#include "app/request/printer_name.h"
#include "app/tool/console.h"
#include "app/widgets/controls/input_widget.h"
#include "app/widgets/controls/ins_radio_group.h"
#include "app/widgets/controls/plain_text.h"
#include "app/widgets/dialog/dialog_support.h"
#include "app/widgets/operator_place.h"
#include "app/widgets/report/report_binder.h"
#include "platform/core/translator.h"
#include "platform/engine/detach.h"
#include "platform/engine/nothing_to_do.h"
#include "platform/ui/screen_scale.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace molv {

using namespace add_user;

namespace {

QLabel* sectionTitle(const QString& key, QWidget* parent) {
    auto* title = new QLabel(molv::tr(key), parent);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    return title;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

AddUser::AddUser(Callback callback, std::optional<User> user, QWidget* parent)
    : DialogShell({0.5, false, false}, parent), callback_(std::move(callback)), user_(std::move(user)) {
    if (user_) form_ = fromUser(*user_);
    buildScreen();
    rebuild();
    // The form lives in the dialog's record: a new scale draws the dialog again around it.
    operator_place::redrawOnRescale(this, [this] {
        buildScreen();
        passwordInput_->setValue(form_.password);
        rebuildGroups();
    });
    bindReports(&reports_, this);
    detach(getGroupList());
}

AddUser::~AddUser() = default;

QPointer<AddUser> AddUser::open(QWidget* context, Callback callback, std::optional<User> user) {
    auto* dialog = new AddUser(std::move(callback), std::move(user));
    QPointer<AddUser> shown(dialog);
    return showOver(context, dialog) ? shown : nullptr;
}

void AddUser::buildScreen() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(sectionTitle(QStringLiteral("userinfo"), body));

    InputWidgetOptions name;
    name.label = molv::tr(QStringLiteral("user"));
    name.value = form_.userName;
    name.enabled = !(user_ && user_->type == kSuperAdministrator);
    name.onChanged = [this](const QString& t) { setUserName(t); };
    userInput_ = new InputWidget(name, body);
    column->addWidget(userInput_);

    InputWidgetOptions pwd;
    pwd.label = molv::tr(QStringLiteral("pwd"));
    pwd.obscure = true;
    pwd.onChanged = [this](const QString& t) { setPassword(t); };
    passwordInput_ = new InputWidget(pwd, body);
    column->addWidget(passwordInput_);
    dialog_support::shareLabelWidth({userInput_->labelBox(), passwordInput_->labelBox()});
    hint_ = new QLabel(body);
    hint_->setStyleSheet(QStringLiteral("color: red;"));
    column->addWidget(hint_);

    const QList<SelItem> roles{{molv::tr(QStringLiteral("admin")), QVariant::fromValue<qlonglong>(kAdministrator)},
                               {molv::tr(QStringLiteral("user")), QVariant::fromValue<qlonglong>(kUser)}};
    role_ = new InsRadioGroup(
        roles, QVariant::fromValue<qlonglong>(form_.type), false, [this](const QString& v) { setRole(v.toLongLong()); },
        body);
    // A super administrator cannot be made here, and an edited one keeps the role.
    role_->setVisible(!(user_ && user_->type == kSuperAdministrator));
    column->addWidget(role_);
    column->addWidget(divider(body));

    column->addWidget(sectionTitle(QStringLiteral("userPermission"), body));
    addDel_ = new QCheckBox(molv::tr(QStringLiteral("addDelPrinter")), body);
    edit_ = new QCheckBox(molv::tr(QStringLiteral("editPrinterSet")), body);
    connect(addDel_, &QCheckBox::toggled, this, [this](bool on) { form_.addDelFlag = on; });
    connect(edit_, &QCheckBox::toggled, this, [this](bool on) { form_.editFlag = on; });
    column->addWidget(addDel_);
    column->addWidget(edit_);
    column->addWidget(divider(body));

    column->addWidget(sectionTitle(QStringLiteral("grouping"), body));
    groupScroll_ = new QScrollArea(body);
    groupScroll_->setWidgetResizable(true);
    groupScroll_->setFixedHeight(qRound(sh(150)));
    groupList_ = new QWidget;
    groupColumn_ = new QVBoxLayout(groupList_);
    groupColumn_->addStretch(1);
    groupScroll_->setWidget(groupList_);
    groupList_->setAutoFillBackground(false);
    groupScroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(groupScroll_);

    buildFrame(body, [this] { detach(submitAdd()); });
}

void AddUser::rebuild() {
    userInput_->setValue(form_.userName);
    hint_->setText(form_.passwordHint);
    role_->setValue(QVariant::fromValue<qlonglong>(form_.type));
    addDel_->setChecked(form_.addDelFlag);
    edit_->setChecked(form_.editFlag);
    for (int i = 0; i < groupBoxes_.size() && i < static_cast<int>(groups_.size()); ++i) {
        const QSignalBlocker quiet(groupBoxes_[i]);
        groupBoxes_[i]->setChecked(form_.groupIds.contains(groups_[i].id));
    }
}

void AddUser::rebuildGroups() {
    for (QCheckBox* box : groupBoxes_) delete box;
    groupBoxes_.clear();
    for (const TbGroup& g : groups_) {
        // As every other screen shows a group: the default group's name is a translation key.
        auto* box = new QCheckBox(plain_text::forButton(molv::tr(g.name)), groupList_);
        const std::int64_t id = g.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { tickGroup(id, on); });
        groupColumn_->insertWidget(groupColumn_->count() - 1, box);
        // Shown now, not on the layout's next turn: the list's height counts it at once.
        box->show();
        groupBoxes_.append(box);
    }
    rebuild();
    fitGroupList();
}

// The group list shows every group the window has room for, scrolling beyond that; never lower
// than its first height. The dialog grows with it (its layout asks the navigator again).
void AddUser::fitGroupList() {
    const int floor = qRound(sh(150));
    const QWidget* over = parentWidget(); // what the dialog is shown over; none: not yet shown
    if (!over) return;
    const int wanted = groupList_->sizeHint().height() + 2 * groupScroll_->frameWidth();
    // What the rest of the dialog takes stays; a margin keeps the frame off the window's edge.
    const int rest = sizeHint().height() - groupScroll_->height();
    const int room = over->height() - rest - qRound(sh(40));
    groupScroll_->setFixedHeight(std::max(floor, std::min(wanted, room)));
    // The layouts between the list and the dialog learn of it one event-loop turn per level, the
    // navigator places the dialog on its own turn: they forget their old heights now.
    for (QWidget* w = groupScroll_->parentWidget(); w; w = w == this ? nullptr : w->parentWidget())
        if (w->layout()) w->layout()->invalidate();
}

void AddUser::showEvent(QShowEvent* event) {
    DialogShell::showEvent(event);
    // The navigator sizes what the dialog is shown over with the window.
    if (parentWidget()) parentWidget()->installEventFilter(this);
    fitGroupList();
}

bool AddUser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) fitGroupList();
    return DialogShell::eventFilter(watched, event);
}

QCoro::Task<void> AddUser::getGroupList() {
    return groupReads_.run(dialog_support::groupRows(), [this](std::vector<TbGroup> rows) {
        groups_ = std::move(rows);
        rebuildGroups();
    });
}

void AddUser::setUserName(const QString& name) {
    form_.userName = name;
}

void AddUser::setPassword(const QString& password) {
    form_.password = password;
    const QString key = passwordHintKey(password);
    form_.passwordHint = key.isEmpty() ? QString() : molv::tr(key);
    hint_->setText(form_.passwordHint);
}

void AddUser::setRole(std::int64_t type) {
    if (user_ && user_->type == kSuperAdministrator) return;
    if (type != kAdministrator && type != kUser) return;
    form_.type = type;
    rebuild();
}

void AddUser::tickGroup(std::int64_t id, bool ticked) {
    add_user::tickGroup(form_.groupIds, id, ticked);
    rebuild();
}

QCoro::Task<void> AddUser::submitAdd() {
    return runBusy([this] { return save(); });
}

QCoro::Task<void> AddUser::save() {
    // Checked here whoever opened the dialog, so that a plain user cannot grant rights or roles.
    const bool manager = managesUsers(CurrentUser::row());
    if (!maySave(CurrentUser::row(), user_, form_)) {
        reports_.notice(molv::tr(QStringLiteral("noPermission")), Reports::Kind::failure);
        return nothingToDo();
    }
    const QString failed = checkForm(form_, isEditing());
    if (!failed.isEmpty()) {
        reports_.notice(molv::tr(failed), Reports::Kind::failure);
        return nothingToDo();
    }
    return saves_.run(add_user::save(SaveInput{form_, user_, manager}), [this](SaveOutcome outcome) {
        if (!outcome.refusal.isEmpty()) {
            reports_.notice(molv::tr(outcome.refusal), Reports::Kind::failure);
            return;
        }
        if (outcome.failedWrite) {
            // The dialog stays with what was typed, so that the save can be pressed again.
            reports_.notice(namedNotice({form_.userName}, molv::tr(QStringLiteral("storeWriteFailed"))),
                            Reports::Kind::failure);
            return;
        }
        saved(outcome.written);
    });
}

void AddUser::saved(const std::optional<User>& written) {
    if (isEditing() && written) {
        const std::optional<User> current = CurrentUser::row();
        if (current && current->id == user_->id) CurrentUser::set(*written);
    }
    LogsCode::dataBaseLog(2, form_.userName);
    if (callback_) callback_(QString());
    closeDialog();
}

} // namespace molv
