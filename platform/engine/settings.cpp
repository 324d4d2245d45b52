/*
 * Keeps the program's settings in one mutex-guarded object that can be filled from an INI file,
 * and opens the store of user preferences. load passes the values through a CheckedReader, which
 * replaces a member only when the value is allowed and otherwise records a problem. Getters hand
 * the values out, setters replace them and reset puts the defaults back. preferences takes its
 * file from these settings when it opens the store, so a path set later has no effect until
 * resetPreferences has run.
 */
#include "platform/engine/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace molv {
namespace {

// Reads the values of one settings file, each checked against what its key allows. A refused value
// leaves the default in place and adds a line to the problems.
class CheckedReader {
public:
    CheckedReader(QSettings& ini, QStringList& problems) : ini_(ini), problems_(problems) {}

    // A text that `valid` accepts (any text without it) replaces `target`.
    void text(const QString& key, QString& target, const std::function<bool(const QString&)>& valid = {},
              const QString& allowed = {}) {
        // An absent key is no problem: the target keeps what it held, so a second load without a
        // reset in between only changes the keys its file names.
        if (!ini_.contains(key)) return;
        const QVariant value = ini_.value(key);
        // The INI reader makes a list of a value with commas, and something else of one that starts
        // with "@", unless the value is in double quotes.
        if (value.typeId() != QMetaType::QString) {
            refuse(key, QStringLiteral("one text (a value with a comma or a leading @ goes in double quotes)"));
            return;
        }
        const QString read = value.toString();
        if (valid && !valid(read)) {
            refuse(key, allowed);
            return;
        }
        target = read;
    }

    // A whole number from `min` to `max`, or nothing when the key is absent or its value refused.
    std::optional<qint64> whole(const QString& key, qint64 min, qint64 max) {
        if (!ini_.contains(key)) return std::nullopt;
        const QVariant value = ini_.value(key);
        // Only a single text is converted. "1,000" arrives as a list and is refused here, while
        // toLongLong clears ok for a text such as "5s" or a number too large for 64 bits.
        bool ok = value.typeId() == QMetaType::QString;
        const qint64 number = ok ? value.toString().trimmed().toLongLong(&ok) : 0;
        if (ok && number >= min && number <= max) return number;
        refuse(key, QStringLiteral("a whole number from %1 to %2").arg(min).arg(max));
        return std::nullopt;
    }

    // Every key of `group`, each a whole number from `min` to `max`, handed to `store` by its name.
    void wholeGroup(const QString& group, qint64 min, qint64 max,
                    const std::function<void(const QString&, qint64)>& store) {
        // The group is closed again before the values are read, because whole is given the full
        // key: inside the group, "timeouts/connect" would be looked up as
        // "timeouts/timeouts/connect". childKeys lists the direct keys only, not those of nested
        // groups.
        ini_.beginGroup(group);
        const QStringList keys = ini_.childKeys();
        ini_.endGroup();
        for (const QString& key : keys)
            if (const auto number = whole(group + QLatin1Char('/') + key, min, max)) store(key, *number);
    }

private:
    void refuse(const QString& key, const QString& allowed) {
        // The refused value stays out of the message, so a refused admin/initial_password does not
        // end up in the list of problems.
        problems_ << QStringLiteral("settings: the value of %1 is refused: it must be %2; the default is used")
                         .arg(key, allowed);
    }

    QSettings& ini_;
    QStringList& problems_;
};

bool isServiceAddress(const QString& text) {
    if (text.isEmpty()) return true;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool isAbsolutePathOrEmpty(const QString& text) {
    return text.isEmpty() || QDir::isAbsolutePath(text);
}

constexpr int kTestModeMarkerLength = 12;
// The largest size limit: far above every reply or archive the console reads (an installer of
// 1 GiB), far below what would exhaust a machine's memory where a reply is held whole.
constexpr qint64 kMaxSizeLimitBytes = qint64{4} * 1024 * 1024 * 1024;

} // namespace

Settings& Settings::instance() {
    static Settings s;
    return s;
}

void Settings::load(const QString& path) {
    // Held for the whole load, so a getter called on another thread waits until the file has been
    // taken in.
    QMutexLocker lock(&mutex_);
    problems_.clear();
    const QFileInfo info(path);
    // Running without a settings file is a normal case: no problem is recorded and the members
    // stay as they are.
    if (!info.exists()) return;
    const QString everyDefault = QStringLiteral("; every setting has its default");
    if (info.isDir()) {
        problems_ << QStringLiteral("settings: the settings file %1 is a folder, not a file").arg(path) + everyDefault;
        return;
    }
    // QSettings reports a file it cannot read as a bare status, so the file is opened here first
    // to get the system's error text for the message.
    if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
        problems_
            << QStringLiteral("settings: the settings file %1 cannot be read (%2)").arg(path, file.errorString()) +
                   everyDefault;
        return;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() == QSettings::FormatError)
        problems_ << QStringLiteral("settings: the settings file %1 is not all in INI form; what could be read is used")
                         .arg(path);
    CheckedReader read(ini, problems_);
    const QString address = QStringLiteral("an http or https address with a host, such as http://127.0.0.1:19990");
    const QString absolute = QStringLiteral("an absolute path");
    read.text(QStringLiteral("update_service/base"), updateServiceBase_, isServiceAddress, address);
    read.text(QStringLiteral("test_endpoint/base"), testEndpointBase_, isServiceAddress, address);
    // The marker is either empty or exactly 12 UTF-16 units long, which is what QString::size
    // counts; 11 or 13 are refused.
    read.text(
        QStringLiteral("test_mode/marker"), testModeMarker_,
        [](const QString& text) { return text.isEmpty() || text.size() == kTestModeMarkerLength; },
        QStringLiteral("a text of %1 characters").arg(kTestModeMarkerLength));
    // This key and the next two have no check of their own, so any single text is taken. An empty
    // ca_file therefore replaces the path held before.
    read.text(QStringLiteral("admin/initial_password"), initialAdminPassword_);
    read.text(QStringLiteral("update_service/publisher"), updatePublisher_);
    read.text(QStringLiteral("update_service/ca_file"), updateCaFile_);
    read.text(
        QStringLiteral("device_service/host"), deviceServiceHost_, [](const QString& text) { return !text.isEmpty(); },
        QStringLiteral("a host name or address"));
    if (const auto port = read.whole(QStringLiteral("device_service/port"), 1, 65535)) deviceServicePort_ = int(*port);
    read.text(QStringLiteral("preferences/file"), preferencesFile_, isAbsolutePathOrEmpty, absolute);
    read.text(QStringLiteral("program/dir"), programDir_, isAbsolutePathOrEmpty, absolute);
    // The upper bound is the largest int, so the cast in the callback cannot change the number. A
    // timeout of 0 is accepted.
    read.wholeGroup(QStringLiteral("timeouts"), 0, std::numeric_limits<int>::max(),
                    [this](const QString& name, qint64 ms) { timeouts_.insert(name, int(ms)); });
    // Unlike a timeout, a limit starts at 1. The largest one is 4 GiB, or 4294967296 bytes, which
    // does not fit in a 32-bit int, so the value stays a qint64 all the way.
    read.wholeGroup(QStringLiteral("limits"), 1, kMaxSizeLimitBytes,
                    [this](const QString& name, qint64 bytes) { sizeLimits_.insert(name, bytes); });
    // The file holds the password as plain text, so its permissions are narrowed to reading and
    // writing by the owner. The presence of the key decides, even when its value is empty or was
    // refused.
    if (ini.contains("admin/initial_password"))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList Settings::problems() const {
    QMutexLocker lock(&mutex_);
    return problems_;
}

// The CA file, host and port return to fixed values, the other members to empty. A preferences
// store that is already open is not touched and keeps its file.
void Settings::reset() {
    QMutexLocker lock(&mutex_);
    problems_.clear();
    programDir_.clear();
    shippedDir_.clear();
    updateServiceBase_.clear();
    testEndpointBase_.clear();
    testModeMarker_.clear();
    initialAdminPassword_.clear();
    updatePublisher_.clear();
    updateCaFile_ = defaultCaFile();
    deviceServiceHost_ = QStringLiteral("127.0.0.1");
    deviceServicePort_ = 19999;
    timeouts_.clear();
    sizeLimits_.clear();
    preferencesFile_.clear();
}

QString Settings::defaultCaFile() {
    // Debian's ca-certificates bundle; Windows checks against its own certificate store.
    return QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
}

QString Settings::programDir() const {
    QMutexLocker lock(&mutex_);
    // An empty member means that no folder was set. The executable's folder is then asked for at
    // each call, which needs the application object to exist.
    if (!programDir_.isEmpty()) return programDir_;
    return QCoreApplication::applicationDirPath();
}

void Settings::setProgramDir(const QString& dir) {
    QMutexLocker lock(&mutex_);
    programDir_ = dir;
}

QString Settings::shippedDir() const {
    // load has no key for this folder, so a settings file cannot move it; setShippedDir can.
    QMutexLocker lock(&mutex_);
    if (!shippedDir_.isEmpty()) return shippedDir_;
    return QCoreApplication::applicationDirPath();
}

void Settings::setShippedDir(const QString& dir) {
    QMutexLocker lock(&mutex_);
    shippedDir_ = dir;
}

// Defines a getter and setter pair for one text member. The getter returns a copy made under the
// lock, so a later set on another thread does not change the text a caller is using. The setter
// stores its value unchecked: the rules in load apply to the file alone.
#define MOLV_TEXT_SETTING(getter, setter, member)                                                                      \
    QString Settings::getter() const {                                                                                 \
        QMutexLocker lock(&mutex_);                                                                                    \
        return member;                                                                                                 \
    }                                                                                                                  \
    void Settings::setter(const QString& value) {                                                                      \
        QMutexLocker lock(&mutex_);                                                                                    \
        member = value;                                                                                                \
    }

MOLV_TEXT_SETTING(updateServiceBase, setUpdateServiceBase, updateServiceBase_)
MOLV_TEXT_SETTING(testEndpointBase, setTestEndpointBase, testEndpointBase_)
MOLV_TEXT_SETTING(testModeMarker, setTestModeMarker, testModeMarker_)
MOLV_TEXT_SETTING(initialAdminPassword, setInitialAdminPassword, initialAdminPassword_)
MOLV_TEXT_SETTING(updatePublisher, setUpdatePublisher, updatePublisher_)
MOLV_TEXT_SETTING(updateCaFile, setUpdateCaFile, updateCaFile_)
MOLV_TEXT_SETTING(preferencesFile, setPreferencesFile, preferencesFile_)
#undef MOLV_TEXT_SETTING

QString Settings::deviceServiceHost() const {
    QMutexLocker lock(&mutex_);
    return deviceServiceHost_;
}

int Settings::deviceServicePort() const {
    QMutexLocker lock(&mutex_);
    return deviceServicePort_;
}

void Settings::setDeviceService(const QString& host, int port) {
    QMutexLocker lock(&mutex_);
    deviceServiceHost_ = host;
    deviceServicePort_ = port;
}

// The default belongs to the caller, so an unknown name is not an error. A stored 0 is returned as
// 0 and not replaced by the default.
int Settings::timeoutMs(const QString& name, int defaultMs) const {
    QMutexLocker lock(&mutex_);
    return timeouts_.value(name, defaultMs);
}

void Settings::setTimeoutMs(const QString& name, int ms) {
    QMutexLocker lock(&mutex_);
    timeouts_.insert(name, ms);
}

qint64 Settings::sizeLimit(const QString& name, qint64 defaultBytes) const {
    QMutexLocker lock(&mutex_);
    return sizeLimits_.value(name, defaultBytes);
}

void Settings::setSizeLimit(const QString& name, qint64 bytes) {
    QMutexLocker lock(&mutex_);
    sizeLimits_.insert(name, bytes);
}

namespace {
// Unlike the members of Settings, this pointer has no mutex: preferences and resetPreferences
// belong on one thread.
std::unique_ptr<QSettings>& preferencesStore() {
    static std::unique_ptr<QSettings> store;
    return store;
}
} // namespace

QSettings& preferences() {
    auto& store = preferencesStore();
    if (!store) {
        const QString file = Settings::instance().preferencesFile();
        // Without a file of its own the store is the platform's native one for the current user,
        // which is the registry on Windows.
        if (file.isEmpty())
            store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("molv"),
                                                QStringLiteral("molv_console"));
        else
            store = std::make_unique<QSettings>(file, QSettings::IniFormat);
    }
    return *store;
}

// Destroying the store writes its pending changes out and leaves references from earlier
// preferences calls dangling, so callers must fetch a new one. The next call opens the store again
// with the file set by then.
void resetPreferences() {
    preferencesStore().reset();
}

} // namespace molv
