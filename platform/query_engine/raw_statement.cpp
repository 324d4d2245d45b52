/*
 * Scans SQL once, without parsing it, to find out whether anything but blanks, comments and
 * further semicolons follows the first ";". Comments are skipped before the other checks and
 * quoted parts are consumed whole, so a ";" inside either does not count. "SELECT ';'; " passes,
 * while "SELECT 1; SELECT 2" fails at the second S.
 */
#include "platform/query_engine/raw_statement.h"

namespace molv::query_engine {

namespace {

// Moves past a comment starting at i; returns false when there is none.
bool skipComment(std::string_view sql, std::size_t& i, Provider dialect) {
    if (sql.compare(i, 2, "--") == 0 || (dialect == Provider::Mysql && sql[i] == '#')) {
        while (i < sql.size() && sql[i] != '\n') ++i;
        return true;
    }
    if (sql.compare(i, 2, "/*") == 0) {
        std::size_t end = sql.find("*/", i + 2);
        // A block comment that is never closed takes up the rest of the text.
        i = end == std::string_view::npos ? sql.size() : end + 2;
        return true;
    }
    return false;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

bool isSingleStatement(std::string_view sql, Provider dialect) {
    std::size_t i = 0;
    bool ended = false;
    while (i < sql.size()) {
        char c = sql[i];
        if (skipComment(sql, i, dialect)) continue;
        if (ended) {
            if (isBlank(c) || c == ';') {
                ++i;
                continue;
            }
            return false;
        }
        if (c == '\'' || c == '"' || c == '`') {
            ++i;
            while (i < sql.size()) {
                // On MySQL a backslash takes the next character with it, so the quote in 'a\';b'
                // does not end the literal. Elsewhere a backslash is an ordinary character.
                if (sql[i] == '\\' && dialect == Provider::Mysql && c != '`') {
                    i += 2;
                    continue;
                }
                if (sql[i] == c) {
                    // A doubled quote is an escaped quote inside the literal.
                    if (i + 1 < sql.size() && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            continue;
        }
        if (c == ';') ended = true;
        ++i;
    }
    return true;
}

} // namespace molv::query_engine
