// The validated inputs of the login form: the user name, the password and the data source.
#pragma once
#include "app/orm/database_config.h"
#include "platform/ui/form_input.h"

#include <QString>

namespace molv {

enum class UsernameValidationError { empty };
enum class PasswordValidationError { empty };
enum class SqliteValidationError { empty };

QString toString(UsernameValidationError);
QString toString(PasswordValidationError);
QString toString(SqliteValidationError);

class Username : public FormInput<Username, QString, UsernameValidationError> {
public:
    static std::optional<UsernameValidationError> validator(const QString& value) {
        if (value.isEmpty()) return UsernameValidationError::empty;
        return std::nullopt;
    }
};

class Password : public FormInput<Password, QString, PasswordValidationError> {
public:
    static std::optional<PasswordValidationError> validator(const QString& value) {
        if (value.isEmpty()) return PasswordValidationError::empty;
        return std::nullopt;
    }
};

// Valid for the local file, or for a MySQL server with user, password and address all given.
class Sqlite : public FormInput<Sqlite, DatabaseConfig, SqliteValidationError> {
public:
    static std::optional<SqliteValidationError> validator(const DatabaseConfig& value) {
        if (value.isSqlite) return std::nullopt;
        if (value.userName.isEmpty() || value.password.isEmpty() || value.dataBaseUrl.isEmpty())
            return SqliteValidationError::empty;
        return std::nullopt;
    }
};

} // namespace molv
