#include "platform/query_engine/database.h"

namespace molv::query_engine {

std::shared_ptr<DbStatement> DbConnection::prepared(const std::string& sql) {
    auto it = kept_.find(sql);
    if (it != kept_.end()) {
        recent_.splice(recent_.begin(), recent_, it->second.age);
        return it->second.statement;
    }
    std::shared_ptr<DbStatement> statement = prepare(sql);
    if (kept_.size() >= kKept) {
        kept_.erase(recent_.back());
        recent_.pop_back();
    }
    recent_.push_front(sql);
    kept_.emplace(sql, Kept{statement, recent_.begin()});
    return statement;
}

} // namespace molv::query_engine
