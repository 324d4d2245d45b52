// The group editor's state (`GroupItem`): the name and connection kind being edited and the save,
// which checks the name, stores the group and, for a new group, adds it to the logged-in user's
// groups. No widgets: the editor's view draws it and shows its reports; tests drive it against a
// real store.
#pragma once
#include "app/src/generated/prisma/prisma_models.h"
#include "app/tool/reports.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace molv {

class AppPrismaClient;

namespace group_item {

inline constexpr int kMaxNameLength = 16;

// The four kind names in `type` order; only "Ethernet" is translated (at the call).
QStringList kindNames();
// The text of a connection kind; a kind the editor never stores shows as its number.
QString kindText(std::int64_t type);

struct Form {
    QString name;
    std::int64_t type = 0;
    QString ipStart;
    QString ipEnd;
    bool operator==(const Form&) const = default;
};
// The editor's start from an edited group; a missing address is the empty text.
Form fromGroup(const TbGroup& group);

enum class Outcome { stored, repeatedName, listFull };

// The save as one store transaction: the name look-up, then the update of the edited row, or the
// create and the append of the new id to the logged-in user's `groupIds` as the store holds it
// (written over the text it was read as: another workstation may change the row at any moment),
// which becomes `currentUser` while that user is still logged in. Another workstation's save
// waits for this one, so two saves never both find a name free. A list that cannot hold another
// id (listFull), a repeated name or a store error stores nothing; a store error throws.
QCoro::Task<Outcome> store(std::shared_ptr<AppPrismaClient> client, Form form, std::optional<std::int64_t> editedId);

// Tests: awaited once, by the next save of a new group, between its name look-up and its create.
void setBeforeCreateForTests(std::function<QCoro::Task<void>()> hook);

} // namespace group_item

class GroupItemState : public QObject {
    Q_OBJECT
public:
    // Called with "" after a successful save.
    using Callback = std::function<void(const QString&)>;

    GroupItemState(Callback callback, std::optional<TbGroup> group, QObject* parent = nullptr);

    // The confirm. Nothing happens while a save runs or after the editor closed. A store error is
    // reported and keeps the editor open with its inputs; a group stored after the editor was closed
    // (a click outside) still reaches the callback.
    QCoro::Task<void> submitAdd();
    // Cancel and the close icon: closes without storing and without the callback; refused while a
    // save runs, so that its result still reaches the group dialog.
    void back();
    // A tap on the check box of a kind, ticking or unticking: that kind becomes the type, so a tap
    // on the ticked one keeps it.
    void checkBox(int kind);
    void setName(const QString& name);

    const Reports* reports() const { return &reports_; }
    const group_item::Form& form() const { return form_; }
    const QStringList& kindNames() const { return kindNames_; }
    bool isEditing() const { return group_.has_value(); }
    bool isBusy() const { return saves_.isRunning(); }
    bool isClosed() const { return closed_; }

signals:
    void changed();
    void closed();

private:
    void close();

    Callback callback_;
    std::optional<TbGroup> group_;
    group_item::Form form_;
    QStringList kindNames_;
    bool closed_ = false;
    Reports reports_;
    Jobs saves_;
};

} // namespace molv
