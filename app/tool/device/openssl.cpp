/*
 * Builds the paths of the unpacked certificate tool and, in archiveOpenssl(), puts the tool there
 * when it is not yet in place. The archive comes from the assets as one block of bytes, goes
 * through unpack() into a temporary folder, and that folder is renamed to its final name only
 * after the tool has been found in it. The helpers report failure by throwing; archiveOpenssl()
 * turns a std::exception into a console line and the answer false, and deletes the temporary
 * folder.
 */
#include "app/tool/device/openssl.h"

#include "app/tool/assets.h"
#include "app/tool/console.h"
#include "platform/engine/settings.h"
#include "platform/os/file_acl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <stdexcept>
#include <zip.h>

namespace molv::openssl {

QString opensslDir() {
    return Settings::instance().programDir() + QStringLiteral("/openssl_v1");
}

// Only builds the path and does not look at the disk; the file can be expected there after
// archiveOpenssl() has answered true.
QString opensslExecutablePath() {
    return opensslDir() + QStringLiteral("/openssl.exe");
}

namespace {

// Entry names stay inside the folder: relative, no ".." part, no drive.
bool isSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    // Both kinds of slash split the name, and a part is compared as a whole: "a\..\b" is refused,
    // while "a/..b" passes.
    for (const QString& part : QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/')))
        if (part == QLatin1String("..")) return false;
    return true;
}

// What an archive may unpack to: the tool and its libraries are a few MiB, and an archive that
// would fill the disk is refused before it does.
struct UnpackLimits {
    qint64 entryBytes;
    qint64 totalBytes;
};

// Read once per unpack(), so its size check beforehand and its count while writing use the same
// two limits.
UnpackLimits unpackLimits() {
    const auto& settings = Settings::instance();
    return {settings.sizeLimit(QLatin1String(kEntryMaxBytes), kDefaultEntryMaxBytes),
            settings.sizeLimit(QLatin1String(kTotalMaxBytes), kDefaultTotalMaxBytes)};
}

std::runtime_error tooLarge(const QString& what, qint64 limit) {
    return std::runtime_error(
        QStringLiteral("%1 unpacks to more than the limit of %2 bytes").arg(what).arg(limit).toStdString());
}

// Goes over the entries twice: the first pass checks names and announced sizes and writes nothing,
// the second writes. A failure in the second pass leaves the files written so far in `target`;
// removing them is up to the caller.
void unpack(const QByteArray& archive, const QString& target) {
    const UnpackLimits limits = unpackLimits();
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads straight from `archive`, which must
    // therefore outlive `zip`.
    zip_source_t* source =
        zip_source_buffer_create(archive.constData(), static_cast<zip_uint64_t>(archive.size()), 0, &error);
    if (!source) throw std::runtime_error(zip_error_strerror(&error));
    // Once opened, the archive owns `source`. zip_discard closes it without trying to write
    // anything back, also when an exception leaves the function.
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open_from_source(source, ZIP_RDONLY, &error), zip_discard);
    if (!zip) {
        // A failed open does not take over the source, so it has to be freed here.
        zip_source_free(source);
        throw std::runtime_error(zip_error_strerror(&error));
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    // The sizes the archive gives are checked before anything is written, the bytes that come out
    // of each entry as they are written.
    qint64 announced = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            throw std::runtime_error(zip_strerror(zip.get()));
        const QString name = QString::fromUtf8(stat.name);
        if (!isSafeEntryName(name)) throw std::runtime_error("refused archive entry " + name.toStdString());
        // An entry that announces no size adds nothing to the sum; its bytes are still counted in
        // the second pass.
        if ((stat.valid & ZIP_STAT_SIZE) == 0) continue;
        // Compared unsigned, before the cast below: a size past the qint64 range is refused here
        // instead of turning negative in the sum. With the default limits, five entries of 60 MiB
        // each pass this test, but their sum of 300 MiB fails the 256 MiB total at the fifth.
        if (stat.size > static_cast<zip_uint64_t>(limits.entryBytes))
            throw tooLarge(QStringLiteral("the archive entry ") + name, limits.entryBytes);
        announced += static_cast<qint64>(stat.size);
        if (announced > limits.totalBytes) throw tooLarge(QStringLiteral("the archive"), limits.totalBytes);
    }
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0));
        const QString path = target + QLatin1Char('/') + name;
        // A trailing slash marks a folder entry, which has no content to read.
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        // An archive may list a file without listing its folder, or before it, so the parents are
        // made for each file.
        QDir().mkpath(QFileInfo(path).absolutePath());
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
            zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0), zip_fclose);
        if (!entry) throw std::runtime_error(zip_strerror(zip.get()));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(out.errorString().toStdString());
        char buffer[65536];
        zip_int64_t n;
        qint64 written = 0;
        while ((n = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
            written += n;
            total += n;
            // Tested before the write, so the block that crosses a limit does not reach the disk.
            if (written > limits.entryBytes)
                throw tooLarge(QStringLiteral("the archive entry ") + name, limits.entryBytes);
            if (total > limits.totalBytes) throw tooLarge(QStringLiteral("the archive"), limits.totalBytes);
            if (out.write(buffer, n) != n) throw std::runtime_error(out.errorString().toStdString());
        }
        // The loop ends on 0 at the end of the entry and on a negative count when reading failed;
        // without this test a broken entry would pass for a complete one.
        if (n < 0) throw std::runtime_error(zip_file_strerror(entry.get()));
    }
}

// An empty openssl.exe does not count as the tool, so a file that was created but never filled
// leads to a new unpack.
bool holdsTheTool(const QString& folder) {
    const QFileInfo tool(folder + QStringLiteral("/openssl.exe"));
    return tool.isFile() && tool.size() > 0;
}

} // namespace

bool archiveOpenssl() {
    console::print(QStringLiteral("executablePath -> ") + Settings::instance().programDir());
    // A folder without the tool (left by an archive that lacked it) is not the tool.
    if (QFileInfo(opensslDir()).isDir() && holdsTheTool(opensslDir())) return true;
    // It has the same parent as the final folder, so the rename at the end stays on one volume and
    // moves no file contents.
    const QString temp = Settings::instance().programDir() + QStringLiteral("/openssl_v1@temp");
    try {
        const auto archive = assets::load(QStringLiteral("assets/openssl.zip"));
        if (!archive) throw std::runtime_error("the asset assets/openssl.zip is missing");
        // What an earlier run left half done is not built on.
        QDir(temp).removeRecursively();
        if (!QDir().mkpath(temp)) throw std::runtime_error("cannot make " + temp.toStdString());
        unpack(*archive, temp);
        if (!holdsTheTool(temp)) throw std::runtime_error("the archive holds no openssl.exe");
        // libzip does not restore file modes.
        os::makeExecutable((temp + QStringLiteral("/openssl.exe")).toStdString());
        // QDir::rename does not replace an existing folder. One that is still here lacks the tool,
        // since otherwise the function has returned above, and it goes only after the new folder
        // has been checked.
        if (QFileInfo::exists(opensslDir()) && !QDir(opensslDir()).removeRecursively())
            throw std::runtime_error("cannot replace " + opensslDir().toStdString());
        if (!QDir().rename(temp, opensslDir())) throw std::runtime_error("cannot rename " + temp.toStdString());
        return true;
    } catch (const std::exception& e) {
        QDir(temp).removeRecursively();
        console::print(QStringLiteral("archiveOpenssl error ->") + QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace molv::openssl
