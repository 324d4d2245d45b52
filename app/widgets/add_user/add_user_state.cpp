#include "app/widgets/add_user/add_user_state.h"

#include "app/authentication/user_group_list.h"

#include <QStringList>
#include <algorithm>

namespace molv::add_user {

AddUserForm fromUser(const User& row) {
    AddUserForm form;
    form.userName = row.userName;
    form.type = row.type;
    form.addDelFlag = row.addDelFlag != 0;
    form.editFlag = row.editFlag != 0;
    form.groupIds = splitGroupIds(row.groupIds);
    return form;
}

QList<std::int64_t> splitGroupIds(const QString& text) {
    return user_group_list::split(text);
}

QString joinGroupIds(const QList<std::int64_t>& ids) {
    return user_group_list::join(ids);
}

void tickGroup(QList<std::int64_t>& ids, std::int64_t id, bool ticked) {
    if (ticked) {
        if (!ids.contains(id)) ids.append(id);
    } else {
        ids.removeAll(id);
    }
}

QString passwordHintKey(const QString& password) {
    return password.size() >= 6 ? QString() : QStringLiteral("errorPwdText");
}

QString checkForm(const AddUserForm& form, bool editing) {
    if (form.userName.isEmpty()) return QStringLiteral("errorUserText");
    if (editing && form.password.isEmpty()) return {};
    if (form.password.isEmpty()) return QStringLiteral("errorPwd");
    if (form.password.size() < 6) return QStringLiteral("errorPwdText");
    return {};
}

bool managesUsers(const std::optional<User>& current) {
    return current && (current->type == kSuperAdministrator || current->type == kAdministrator);
}

bool maySave(const std::optional<User>& current, const std::optional<User>& edited, const AddUserForm& form) {
    if (managesUsers(current)) return true;
    if (!current || !edited || edited->id != current->id) return false;
    const AddUserForm stored = fromUser(*edited);
    QList<std::int64_t> groups = form.groupIds;
    QList<std::int64_t> storedGroups = stored.groupIds;
    std::sort(groups.begin(), groups.end());
    std::sort(storedGroups.begin(), storedGroups.end());
    return form.type == stored.type && form.addDelFlag == stored.addDelFlag && form.editFlag == stored.editFlag &&
           groups == storedGroups;
}

UserCreateInput row(const AddUserForm& form, const QString& storedPassword) {
    UserCreateInput r;
    r.userName = form.userName;
    r.password = storedPassword;
    r.model = QString();
    r.type = form.type;
    r.addDelFlag = form.addDelFlag ? 1 : 0;
    r.editFlag = form.editFlag ? 1 : 0;
    r.groupIds = joinGroupIds(form.groupIds);
    return r;
}

UserUpdateInput update(const UserCreateInput& row) {
    UserUpdateInput u;
    u.userName = StringFieldUpdateOperationsInput{row.userName};
    u.password = StringFieldUpdateOperationsInput{row.password};
    u.model = StringFieldUpdateOperationsInput{row.model};
    u.type = IntFieldUpdateOperationsInput{row.type, {}, {}, {}, {}};
    u.addDelFlag = IntFieldUpdateOperationsInput{row.addDelFlag, {}, {}, {}, {}};
    u.editFlag = IntFieldUpdateOperationsInput{row.editFlag, {}, {}, {}, {}};
    u.groupIds = StringFieldUpdateOperationsInput{row.groupIds};
    return u;
}

UserUpdateInput ownAccountUpdate(const UserCreateInput& row) {
    UserUpdateInput u;
    u.userName = StringFieldUpdateOperationsInput{row.userName};
    u.password = StringFieldUpdateOperationsInput{row.password};
    return u;
}

} // namespace molv::add_user
