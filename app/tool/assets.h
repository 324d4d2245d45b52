// Named assets of the application ("assets/lang/en-US.json", "assets/openssl.zip"), laid out by the
// build in data/ beside the program.
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace molv::assets {

QString filePath(const QString& name);
std::optional<QByteArray> load(const QString& name);
// The folder that holds "assets/" (tests point it at the build's data folder); empty restores it.
void setRootForTests(const QString& root);

} // namespace molv::assets
