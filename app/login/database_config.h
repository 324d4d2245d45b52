// The data source that the login chose for the store: the local SQLite file, or a MySQL server
// named by its user, password and address (host, optional ":" port, "/" database).
#pragma once
#include <QString>
#include <optional>

namespace molv {

struct DatabaseConfig {
    QString userName;
    QString password;
    QString dataBaseUrl;
    bool isSqlite = true;

    // A copy with the given parts replaced and the others kept.
    DatabaseConfig copyWith(std::optional<QString> userName = std::nullopt, std::optional<QString> password = std::nullopt,
                            std::optional<QString> dataBaseUrl = std::nullopt,
                            std::optional<bool> isSqlite = std::nullopt) const {
        return DatabaseConfig{userName.value_or(this->userName), password.value_or(this->password),
                              dataBaseUrl.value_or(this->dataBaseUrl), isSqlite.value_or(this->isSqlite)};
    }
    bool operator==(const DatabaseConfig&) const = default;
};

} // namespace molv
