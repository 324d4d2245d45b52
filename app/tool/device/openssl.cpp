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

QString opensslExecutablePath() {
    return opensslDir() + QStringLiteral("/openssl.exe");
}

namespace {

// Entry names stay inside the folder: relative, no ".." part, no drive.
bool isSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    for (const QString& part : QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/')))
        if (part == QLatin1String("..")) return false;
    return true;
}

void unpack(const QByteArray& archive, const QString& target) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(archive.constData(), static_cast<zip_uint64_t>(archive.size()), 0, &error);
    if (!source) throw std::runtime_error(zip_error_strerror(&error));
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open_from_source(source, ZIP_RDONLY, &error), zip_discard);
    if (!zip) {
        zip_source_free(source);
        throw std::runtime_error(zip_error_strerror(&error));
    }
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0));
        if (!isSafeEntryName(name)) throw std::runtime_error("refused archive entry " + name.toStdString());
        const QString path = target + QLatin1Char('/') + name;
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
            zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0), zip_fclose);
        if (!entry) throw std::runtime_error(zip_strerror(zip.get()));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(out.errorString().toStdString());
        char buffer[65536];
        zip_int64_t n;
        while ((n = zip_fread(entry.get(), buffer, sizeof buffer)) > 0)
            if (out.write(buffer, n) != n) throw std::runtime_error(out.errorString().toStdString());
        if (n < 0) throw std::runtime_error(zip_file_strerror(entry.get()));
    }
}

} // namespace

bool archiveOpenssl() {
    console::print(QStringLiteral("executablePath -> ") + Settings::instance().programDir());
    if (QFileInfo(opensslDir()).isDir()) return true;
    try {
        const auto archive = assets::load(QStringLiteral("assets/openssl.zip"));
        if (!archive) throw std::runtime_error("the asset assets/openssl.zip is missing");
        const QString temp = Settings::instance().programDir() + QStringLiteral("/openssl_v1@temp");
        QDir().mkpath(temp);
        unpack(*archive, temp);
        // libzip does not restore file modes.
        os::makeExecutable((temp + QStringLiteral("/openssl.exe")).toStdString());
        if (!QDir().rename(temp, opensslDir())) throw std::runtime_error("cannot rename " + temp.toStdString());
        return true;
    } catch (const std::exception& e) {
        console::print(QStringLiteral("archiveOpenssl error ->") + QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace molv::openssl
