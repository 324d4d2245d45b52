/*
 * Scoped objects change process-wide settings and the creation mask and undo that on destruction;
 * plain functions read, write and inspect files.
 */
#include "tests/support/test_env.h"

#include "platform/core/translator.h"
#include "platform/engine/settings.h"

#include <QFile>
#include <sys/stat.h>

namespace molv::test {

ProgramDir::ProgramDir() {
    auto& s = Settings::instance();
    s.reset();
    s.setProgramDir(dir_.path());
    s.setShippedDir(dir_.path());
    s.setPreferencesFile(dir_.filePath(QStringLiteral("preferences.ini")));
    resetPreferences();
}

ProgramDir::~ProgramDir() {
    // Runs while the temporary folder still exists, as dir_ is destroyed only after this body.
    resetPreferences();
    Settings::instance().reset();
}

int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    // Drops the file type bits: a regular file's 0100600 becomes 0600.
    return int(st.st_mode & 0777);
}

// umask returns the mask it replaces, so nested scopes unwind correctly.
CreationMask::CreationMask(unsigned mask) : previous_(::umask(mask)) {}

CreationMask::~CreationMask() {
    ::umask(previous_);
}

QString readFile(const QString& path) {
    QFile f(path);
    // An unopenable file gives the same result as an empty one.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

void useBuiltTranslations() {
    Translator::instance().setLanguageDir(QStringLiteral(MOLV_TEST_DATA_DIR "/assets/lang"));
    Translator::instance().setLocale(QStringLiteral("en_US"));
}

} // namespace molv::test
