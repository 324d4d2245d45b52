// The one way a page, dialog or state starts work that outlives a call: the owner keeps a `Jobs`
// member and starts every task through it. The task itself takes what it needs by value and never
// touches the owner; its result is handed to the owner's apply callback only while the job still
// counts: the owner (and so its `Jobs`) lives, no cancel() came, and, where the newest start wins,
// no later start superseded it. A job that no longer counts runs on to its end and is forgotten.
#pragma once
#include "platform/engine/detach.h"

#include <QCoroTask>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace molv {

class Jobs {
public:
    enum class Policy {
        NewestWins, // a start drops the pending result of every earlier job
        EveryResult, // jobs overlap; each result is applied, in the order they end
    };

    explicit Jobs(Policy policy = Policy::NewestWins, const Jobs* within = nullptr)
        : core_(std::make_shared<Core>()), policy_(policy), within_(within) {}
    ~Jobs() = default; // the core goes: no pending result or relay reaches the owner any more
    Jobs(const Jobs&) = delete;
    Jobs& operator=(const Jobs&) = delete;

    // Runs work to its end. apply(result) (apply() for a void task) is called when the job still
    // counts then. The returned task ends with the job; it rethrows what work or apply threw,
    // whether or not the job still counted.
    template <typename T, typename Apply>
    [[nodiscard]] QCoro::Task<void> run(QCoro::Task<T> work, Apply apply) {
        return finish<T, Apply>(std::move(work), std::move(apply), begin());
    }

    // The same, not awaited: an exception goes to the error hook.
    template <typename T, typename Apply>
    void start(QCoro::Task<T> work, Apply apply) {
        detach(run(std::move(work), std::move(apply)));
    }

    // A job whose result is of no interest; it still counts as running until it ends.
    template <typename T>
    void start(QCoro::Task<T> work) {
        start(std::move(work), [](auto&&...) {});
    }

    // Wraps a progress callback for the job that is started next (made before its start, as an
    // argument of its task): it forwards while that job counts and does nothing afterwards.
    template <typename Fn>
    auto relay(Fn fn) const {
        Ticket ticket = upcoming();
        return [ticket = std::move(ticket), fn = std::move(fn)](auto&&... args) {
            if (ticket.counts()) fn(std::forward<decltype(args)>(args)...);
        };
    }

    // Made like a relay, for the job started next: answers whether that job still counts, for work
    // that must not go on to a step whose result nobody will take (a row written for a closed dialog).
    std::function<bool()> stillCounts() const {
        return [ticket = upcoming()] { return ticket.counts(); };
    }

    // Drops the pending results and relays of every job started so far.
    void cancel() {
        ++core_->epoch;
        core_->running = 0;
    }

    // Whether a job whose result still counts is running.
    bool isRunning() const {
        sync();
        return core_->running > 0;
    }

private:
    struct Core {
        quint64 epoch = 0;
        int running = 0;
        quint64 outerEpoch = 0; // the enclosing owner's epoch that the running count belongs to
    };

    struct Ticket {
        std::weak_ptr<Core> core;
        quint64 epoch = 0;
        std::shared_ptr<Ticket> outer; // the enclosing owner's ticket, when there is one

        bool counts() const {
            const std::shared_ptr<Core> c = core.lock();
            // A later epoch means a cancel or a newer start; the epoch just ahead is a relay's job before
            // its start.
            return c && c->epoch <= epoch && (!outer || outer->counts());
        }
        // Ends the job; returns whether it still counted.
        bool end() const {
            if (!counts()) return false;
            --core.lock()->running;
            return true;
        }
    };

    // An enclosing owner's cancel ends every job started before it: they neither count nor run.
    void sync() const {
        if (!within_) return;
        within_->sync();
        const quint64 outer = within_->core_->epoch;
        if (outer == core_->outerEpoch) return;
        core_->outerEpoch = outer;
        ++core_->epoch;
        core_->running = 0;
    }

    Ticket upcoming() const {
        sync();
        const quint64 next = policy_ == Policy::NewestWins ? core_->epoch + 1 : core_->epoch;
        return Ticket{core_, next, within_ ? std::make_shared<Ticket>(within_->current()) : nullptr};
    }
    Ticket current() const {
        return Ticket{core_, core_->epoch, within_ ? std::make_shared<Ticket>(within_->current()) : nullptr};
    }

    Ticket begin() {
        sync();
        if (policy_ == Policy::NewestWins) cancel();
        ++core_->running;
        return current();
    }

    template <typename T, typename Apply>
    static QCoro::Task<void> finish(QCoro::Task<T> work, Apply apply, Ticket ticket) {
        if constexpr (std::is_void_v<T>) {
            try {
                co_await std::move(work);
            } catch (...) {
                ticket.end();
                throw;
            }
            if (ticket.end()) apply();
        } else {
            std::optional<T> result;
            try {
                result.emplace(co_await std::move(work));
            } catch (...) {
                ticket.end();
                throw;
            }
            if (ticket.end()) apply(std::move(*result));
        }
    }

    std::shared_ptr<Core> core_;
    Policy policy_;
    const Jobs* within_;
};

} // namespace molv
