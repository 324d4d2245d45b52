/*
 * Carries the operator's picture from the tap to the stored path, and decides the role text and
 * which rows can be tapped. tapPicture starts a job that asks for a file, copies it under a name
 * made from the current time and records the copy in the preferences. pictureChanged then tells
 * the column to redraw, and it gets the path back through readAvatar.
 */
#include "app/system_setting/navigation/right_nav_bar_state.h"

#include "app/tool/app_preferences.h"
#include "app/tool/console.h"
#include "app/tool/file.h"
#include "app/tool/get_dir_by_provider.h"
#include "app/tool/log_utils.h"
#include "platform/engine/detach.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace molv {

namespace nav_bar {

QString roleKey(const std::optional<User>& user) {
    if (user && user->type == 0) return QStringLiteral("superAdmin");
    if (user && user->type == 1) return QStringLiteral("admin");
    return QStringLiteral("user");
}

bool rowTappable(const QString& key, const std::optional<User>& user) {
    // False for one case alone, the "user" row with a type-2 user; with nobody logged in that row
    // can be tapped.
    return key != QLatin1String("user") || !user || user->type != 2;
}

QString pictureName(qint64 msecsSinceEpoch) {
    return QString::number(msecsSinceEpoch);
}

} // namespace nav_bar

namespace {

// Only a picture this column stored may be deleted; a preference edited to name another file is
// left alone.
bool insidePictureFolder(const QString& path) {
    const QString folder = getDirByProvider::getSpecifiedPath(QStringLiteral("diyImage"));
    if (folder.isEmpty()) return false;
    // Canonical paths resolve links and "..", so two spellings of one folder compare equal. The
    // file's direct parent is compared: a file in a subfolder does not count as inside.
    return QFileInfo(path).absoluteDir().canonicalPath() == QDir(folder).canonicalPath();
}

// Asks for a picture and stores a copy of it; true when a new one is stored.
QCoro::Task<bool> choosePicture() {
    try {
        const QStringList extensions{QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("jpg"),
                                     QStringLiteral("jpeg")};
        const QString chosen = co_await file::importFile(extensions);
        // No file chosen: nothing is copied and the present picture stays.
        if (chosen.isEmpty()) co_return false;
        const QString target = getDirByProvider::getSpecifiedFilePath(
            QStringLiteral("diyImage"), nav_bar::pictureName(QDateTime::currentMSecsSinceEpoch()));
        console::print(QStringLiteral("tempImagePath") + target);
        co_return co_await RightNavBarState::copyImageFile(chosen, target);
    } catch (const std::exception& e) {
        console::print(QStringLiteral("picture choice failed: ") + QString::fromUtf8(e.what()));
    }
    co_return false;
}

} // namespace

QString RightNavBarState::readAvatar() {
    avatarPath_ = AppPreferences::getHeadPortrait();
    return avatarPath_.value_or(QString());
}

void RightNavBarState::tapPicture() {
    LogUtils::d(QStringLiteral("isProcessing***click ") +
                (isProcessing() ? QStringLiteral("true") : QStringLiteral("false")));
    if (!isProcessing()) detach(showImagePicker());
}

QCoro::Task<void> RightNavBarState::showImagePicker() {
    LogUtils::d(QStringLiteral("isProcessing***Start true"));
    // The job's end clears the flag on every path, or the picture could never be chosen again.
    return pictures_.run(choosePicture(), [this](bool stored) {
        LogUtils::d(QStringLiteral("isProcessing***End false"));
        if (stored) emit pictureChanged();
    });
}

// The strings are taken by value because a coroutine can outlive the caller's own.
QCoro::Task<bool> RightNavBarState::copyImageFile(QString file, QString target) {
    if (target.isEmpty()) co_return false;
    QFile::copy(file, target);
    if (!QFile::exists(target)) {
        console::print(QStringLiteral("copy headPortrait failed >") + target);
        co_return false;
    }
    LogUtils::d(QStringLiteral("copy headPortrait suc >") + target);
    // Read before the new path replaces it, as the preference is the one record of the previous
    // file. The comparison with the target keeps the new picture from being deleted when both
    // paths are the same. A failed deletion is printed and does not stop the change.
    const std::optional<QString> old = AppPreferences::getHeadPortrait();
    if (old && !old->isEmpty() && *old != target && QFile::exists(*old) && insidePictureFolder(*old)) {
        if (!QFile::remove(*old)) console::print(QStringLiteral("delete old headPortrait failed >") + *old);
    }
    AppPreferences::setHeadPortrait(target);
    LogUtils::d(QStringLiteral("import headPortrait suc >") + target);
    co_return true;
}

} // namespace molv
