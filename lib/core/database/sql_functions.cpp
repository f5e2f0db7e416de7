/*
 * Extends a SQLite connection with a case-folding function: registerAll gives SQLite the address
 * of fold, which then takes UTF-8 text through QString and back whenever a query calls it.
 */
#include "core/database/sql_functions.h"

#include <QString>
#include <sqlite3.h>

#include "core/database/database_exception.h"

namespace quillora {

namespace {

void fold(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text is fetched before the byte count, since this call may convert the value and change
    // its length.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toCaseFolded().toUtf8();
    // The transient flag makes SQLite copy the bytes, because folded is destroyed on return.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

void SqlFunctions::registerAll(sqlite3* db) {
    const int rc = sqlite3_create_function_v2(db, "quillora_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              &fold, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw DatabaseException(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}

}  // namespace quillora
