// The settings file beside the program, read over the defaults, and every setting read back.
// Input: the file's bytes.
#include "fuzz/fuzz_support.h"
#include "platform/engine/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace molv;
    // Kept across inputs, so each run overwrites the same file instead of making a new folder.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.ini"));
    {
        // The inner block closes the file, and so flushes it, before load opens the path. Truncate
        // keeps the tail of a longer earlier input out, and a failed write skips the input.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        if (file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) return 0;
    }
    Settings& s = Settings::instance();
    // Settings is one instance for the whole process, so it is reset before load to keep one
    // input's values from reaching the next.
    s.reset();
    s.load(path);
    (void)s.problems();
    (void)s.programDir();
    (void)s.updateServiceBase();
    (void)s.testEndpointBase();
    (void)s.testModeMarker();
    (void)s.updatePublisher();
    (void)s.updateCaFile();
    (void)s.initialAdminPassword();
    (void)s.deviceServiceHost();
    (void)s.deviceServicePort();
    (void)s.timeoutMs(QStringLiteral("broadcastSearch"), 5000);
    (void)s.sizeLimit(QStringLiteral("deviceService.reply"), 1024);
    (void)s.preferencesFile();
    s.reset();
    return 0;
}
