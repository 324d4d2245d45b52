/*
 * Builds the engine's query texts from JSON values. The operation function assembles the kind,
 * field, arguments and selection, and calls value for each argument, which recurses through
 * objects and arrays. The raw statement passes both its parts as string literals instead.
 */
#include "app/src/generated/prisma/query_text.h"

namespace molv::query_text {

using json = nlohmann::ordered_json;

namespace {

QString stringLiteral(const std::string& s) {
    // nlohmann escapes the quotation mark, the backslash and the control characters as JSON does and
    // leaves every other character as it is.
    return QString::fromStdString(json(s).dump(-1, ' ', false, json::error_handler_t::replace));
}

} // namespace

// {"in":[1,2],"x":null} becomes {in: [1, 2]}. Nulls are dropped at each depth, and keys are
// written without quoting or escaping.
QString value(const json& v) {
    if (v.is_object()) {
        QStringList entries;
        for (const auto& [key, item] : v.items())
            if (!item.is_null()) entries << QString::fromStdString(key) + QStringLiteral(": ") + value(item);
        return u'{' + entries.join(QStringLiteral(", ")) + u'}';
    }
    if (v.is_array()) {
        QStringList items;
        for (const auto& item : v)
            if (!item.is_null()) items << value(item);
        return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    if (v.is_string()) return stringLiteral(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

// Field f with argument a = 1 and selection id, name gives query {f(a: 1) {id, name}}.
QString operation(Kind kind, const QString& field, const Arguments& args, const QStringList& selection) {
    QString text = kind == Kind::Query ? QStringLiteral("query {") : QStringLiteral("mutation {");
    text += field;
    QStringList written;
    for (const auto& [name, v] : args)
        if (!v.is_null()) written << name + QStringLiteral(": ") + value(v);
    if (!written.isEmpty()) text += u'(' + written.join(QStringLiteral(", ")) + u')';
    if (!selection.isEmpty()) text += QStringLiteral(" {") + selection.join(QStringLiteral(", ")) + u'}';
    return text + u'}';
}

// The parameters are encoded twice, first as JSON and then as a literal: ["a"] is sent as
// "[\"a\"]".
QString rawStatement(const QString& sql, const json& parameters) {
    return QStringLiteral("mutation {executeRaw(query: ") + stringLiteral(sql.toStdString()) +
           QStringLiteral(", parameters: ") + stringLiteral(parameters.dump()) + QStringLiteral(")}");
}

} // namespace molv::query_text
