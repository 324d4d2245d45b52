// The menu column's rules and its picture choice, without widgets: which role a user row shows,
// which rows answer a tap, and the copy of a chosen picture into "diyImage".
#pragma once
#include "app/src/generated/prisma/prisma_models.h"
#include "platform/engine/jobs.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

namespace molv {

namespace nav_bar {
// "superAdmin" for type 0, "admin" for 1, "user" for any other type and for nobody logged in.
QString roleKey(const std::optional<User>& user);
// A row's tap (outside the picture) reaches the shell, except the operator's own row of a type-2 user.
bool rowTappable(const QString& key, const std::optional<User>& user);
// The picture's file name: whole milliseconds since 1970 as decimal text, no extension.
QString pictureName(qint64 msecsSinceEpoch);
} // namespace nav_bar

class RightNavBarState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QString>& avatarPath() const { return avatarPath_; }
    // Reads the preference "User_HeadPortrait"; the empty text or nothing: the default picture.
    QString readAvatar();
    // A picture choice is running.
    bool isProcessing() const { return pictures_.isRunning(); }

    // A tap on the picture: logs, then runs the choice unless one is running.
    void tapPicture();
    QCoro::Task<void> showImagePicker();
    // Copies the picture to the target, deletes the picture named before (only inside "diyImage"),
    // stores the new path. False on any failure.
    static QCoro::Task<bool> copyImageFile(QString file, QString target);

signals:
    // A new picture is stored: the rows redraw.
    void pictureChanged();

private:
    std::optional<QString> avatarPath_;
    Jobs pictures_;
};

} // namespace molv
