#include "app/authentication/user_group_list.h"

#include <QStringList>
#include <stdexcept>

namespace molv::user_group_list {

namespace {
// Writers of lists that do not order themselves (another program, an older console) can only
// make this many rounds fail in a row by writing that often.
constexpr int kRounds = 10;
constexpr const char* kCompareAndSet = "UPDATE `User` SET `group_ids` = ? WHERE `id` = ? AND `group_ids` = ?";
} // namespace

QList<std::int64_t> split(const QString& text) {
    QList<std::int64_t> ids;
    if (text.isEmpty()) return ids;
    for (const QString& piece : text.split(u',')) {
        bool ok = false;
        const qlonglong id = piece.trimmed().toLongLong(&ok);
        if (ok) ids.append(id);
    }
    return ids;
}

QString join(const QList<std::int64_t>& ids) {
    QStringList pieces;
    for (std::int64_t id : ids) pieces << QString::number(id);
    return pieces.join(u',');
}

QCoro::Task<Written> change(StoreTransaction transaction, std::int64_t userId, Change change) {
    const UserHandle users = transaction.user();
    for (int round = 0; round < kRounds; ++round) {
        UserWhereInput byId;
        byId.id = IntFilter{std::vector<std::int64_t>{userId}};
        std::optional<User> fresh = co_await users.findFirst(byId);
        if (!fresh) throw std::runtime_error("the user's row is gone");
        const QString text = join(change(split(fresh->groupIds)));
        if (text == fresh->groupIds) co_return Written{Outcome::written, *fresh};
        if (text.size() > kMaxTextLength) co_return Written{Outcome::full, *fresh};
        // Compared with the text as read, so that a list another workstation wrote meanwhile is
        // never overwritten with one made from the older text.
        // Named, not temporaries of the co_await: g++ 12 mishandles those.
        const QString sql = QString::fromLatin1(kCompareAndSet);
        nlohmann::ordered_json values = nlohmann::ordered_json::array();
        values.push_back(text.toStdString());
        values.push_back(userId);
        values.push_back(fresh->groupIds.toStdString());
        const nlohmann::ordered_json written = co_await transaction.executeRaw(sql, values);
        if (!written.is_number_integer())
            throw std::runtime_error("the store did not say whether the list was written");
        if (written.get<std::int64_t>() > 0) {
            fresh->groupIds = text;
            co_return Written{Outcome::written, *fresh};
        }
    }
    throw std::runtime_error("the user's group list kept changing while it was written");
}

} // namespace molv::user_group_list
