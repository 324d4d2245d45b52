// The data source that the login chose for the store: the local SQLite file, or a MySQL server
// named by its user, password and address.
#pragma once
#include <QString>
#include <optional>

namespace molv {

struct DatabaseConfig {
    QString userName; // MySQL user name
    QString password; // MySQL password
    QString dataBaseUrl; // MySQL address: host, optional ":" port, "/" database
    bool isSqlite = true;

    // A new record with the given parts replaced and the others kept.
    DatabaseConfig copyWith(const std::optional<QString>& userName, const std::optional<QString>& password,
                            const std::optional<QString>& dataBaseUrl, std::optional<bool> isSqlite) const {
        return {userName.value_or(this->userName), password.value_or(this->password),
                dataBaseUrl.value_or(this->dataBaseUrl), isSqlite.value_or(this->isSqlite)};
    }
    bool operator==(const DatabaseConfig&) const = default;
};

} // namespace molv
