// A user's group list (`groupIds`, ids joined by commas) and its change in the store: written only
// over the text it was read as, read and changed again when another workstation wrote it first.
#pragma once
#include "app/src/generated/prisma/prisma_models.h"
#include "app/src/generated/prisma/store_transaction.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace molv::user_group_list {

// The longest text the column holds on MySQL (VARCHAR(191)); SQLite is held to it too, so that
// both stores refuse the same list.
inline constexpr qsizetype kMaxTextLength = 191;

// Pieces that are not numbers are dropped.
QList<std::int64_t> split(const QString& text);
QString join(const QList<std::int64_t>& ids);

enum class Outcome { written, full };
struct Written {
    Outcome outcome = Outcome::written;
    User row; // as stored after the change (as read, when full)
};

using Change = std::function<QList<std::int64_t>(QList<std::int64_t>)>;

// Applies `change` to the list of user `userId` as the store holds it, as steps of `transaction`.
// A list whose text would pass kMaxTextLength is not written (full). Throws when the row is gone
// or keeps changing under it.
QCoro::Task<Written> change(StoreTransaction transaction, std::int64_t userId, Change change);

} // namespace molv::user_group_list
