#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/order_data.h"

class COrderTable;

// The same orders kept in an SQLite table: what a user who kept orders in a database would pay
// to read them back.
namespace bench {

// Writes every order of the table into a new database file at path (one transaction).
bool WriteSqlite(const COrderTable& table, const std::string& path);

// Opens the database (mapped into memory) and reads every row, in ID order, into OrderData
// records, with room reserved for the expected number of rows.
std::vector<OrderData> ReadSqlite(const std::string& path, std::size_t expected);

}  // namespace bench
