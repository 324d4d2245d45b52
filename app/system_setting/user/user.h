// The users page (menu entry "user", `User`; not the store's row of the same name): the tool bar
// (add, delete, edit) above the table of every user, over UserState. Made anew each time it is
// shown; the user dialog (`AddUser`) does the adding and editing.
#pragma once
#include "app/system_setting/user/user_state.h"

#include <QWidget>

namespace molv {
class IconModel;
}

namespace molv::user_page {

class User : public QWidget {
    Q_OBJECT
public:
    explicit User(QWidget* parent = nullptr);

    UserState* state() const { return state_; }
    IconModel* toolBar() const { return toolBar_; }
    GroupAbleDataTable* table() const { return table_; }

private:
    void build();

    UserState* state_ = nullptr;
    QWidget* content_ = nullptr;
    IconModel* toolBar_ = nullptr;
    GroupAbleDataTable* table_ = nullptr;
};

} // namespace molv::user_page
