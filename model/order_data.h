#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Flat copy of all values of one order; the only form in which order values leave the table.
// An empty company marks an internal order. The integers start at 0 so that a record left
// untouched by an empty slot's GetData (which writes only id) reads as harmless zeros.
struct OrderData {
    std::int32_t id = 0;
    std::int32_t effort = 0;
    std::int32_t employeeId = 0;
    std::int32_t cost = 0;
    std::int32_t status = 0;
    std::string title;
    std::string costCentre;
    std::string company;

    bool operator==(const OrderData&) const = default;
};

// The values of one order as the table holds them, valid only while a visit lasts: what a save
// writes, without a copy of any text. The fields as in OrderData.
struct OrderView {
    std::int32_t id = 0;
    std::int32_t effort = 0;
    std::int32_t employeeId = 0;
    std::int32_t cost = 0;
    std::int32_t status = 0;
    std::string_view title;
    std::string_view costCentre;
    std::string_view company;
};
