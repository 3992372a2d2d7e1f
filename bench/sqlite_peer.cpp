/*
 * Stores an order table as an SQLite file and loads such a file back into OrderData records. The
 * CREATE TABLE, the INSERT's parameters and the SELECT list share one order of eight columns, so
 * they have to change together. Writing carries one success flag through its steps, and the first
 * failure skips the later ones. Reading reports trouble only on stderr or by returning fewer rows,
 * so callers need to check the count.
 */
#include "bench/sqlite_peer.h"

#include <sqlite3.h>

#include <cstdio>

#include "model/order_table.h"

namespace bench {

namespace {

bool Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error != nullptr ? error : "?");
        sqlite3_free(error);
        return false;
    }
    return true;
}

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string need not outlive the call.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int index) {
    // Fetch the text before its byte count: this call may convert the value, and the count then
    // matches the converted text. An SQL NULL becomes an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    return text != nullptr
               ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
               : std::string();
}

}  // namespace

bool WriteSqlite(const COrderTable& table, const std::string& path) {
    // A file left from an earlier run would make CREATE TABLE fail.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // BEGIN comes after the CREATE, so the inserts share one transaction instead of each
    // committing alone.
    bool ok = Exec(db,
                   "CREATE TABLE orders (id INTEGER PRIMARY KEY, title TEXT, cost_centre TEXT, "
                   "effort INTEGER, employee_id INTEGER, cost INTEGER, company TEXT, "
                   "status INTEGER);"
                   "BEGIN;");
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO orders VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1,
                                  &insert, nullptr) == SQLITE_OK;
    table.ForEachOrderAscending([&](const OrderData& data) {
        // The callback cannot stop the walk, so after a failure the remaining orders fall through
        // here.
        if (!ok) {
            return;
        }
        // Parameters count from 1, while the result columns in ReadSqlite count from 0.
        sqlite3_bind_int(insert, 1, data.id);
        BindText(insert, 2, data.title);
        BindText(insert, 3, data.costCentre);
        sqlite3_bind_int(insert, 4, data.effort);
        sqlite3_bind_int(insert, 5, data.employeeId);
        sqlite3_bind_int(insert, 6, data.cost);
        BindText(insert, 7, data.company);
        sqlite3_bind_int(insert, 8, data.status);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    });
    // Finalize first, since sqlite3_close refuses a connection with live statements; a null
    // statement is harmless.
    sqlite3_finalize(insert);
    // If this is skipped, closing rolls the inserts back and leaves an empty orders table.
    ok = ok && Exec(db, "COMMIT;");
    sqlite3_close(db);
    return ok;
}

std::vector<OrderData> ReadSqlite(const std::string& path, std::size_t expected) {
    std::vector<OrderData> rows;
    // As a careful user would: room for the rows known to come, the file mapped, not read.
    rows.reserve(expected);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    Exec(db, "PRAGMA mmap_size=1073741824;");
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT id, title, cost_centre, effort, employee_id, cost, company, "
                           "status FROM orders ORDER BY id",
                           -1, &select, nullptr) == SQLITE_OK) {
        int rc = 0;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            OrderData data;
            data.id = sqlite3_column_int(select, 0);
            data.title = ColumnText(select, 1);
            data.costCentre = ColumnText(select, 2);
            data.effort = sqlite3_column_int(select, 3);
            data.employeeId = sqlite3_column_int(select, 4);
            data.cost = sqlite3_column_int(select, 5);
            data.company = ColumnText(select, 6);
            data.status = sqlite3_column_int(select, 7);
            rows.push_back(std::move(data));
        }
        // Any code but SQLITE_DONE means the read broke off early; the rows so far are still
        // returned.
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

}  // namespace bench
