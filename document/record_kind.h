#pragma once

#include "model/order_data.h"

// What a record of a document file is: the kind of an order is no field of its own, but told
// from the company name and the employee ID.
enum class RecordKind {
    Internal,  // no company name
    External,  // a company name and employee ID 0
    Neither,   // a company name and an employee ID: skipped by every load
};

inline RecordKind KindOfRecord(const OrderData& data) {
    if (data.company.empty()) {
        return RecordKind::Internal;
    }
    return data.employeeId == 0 ? RecordKind::External : RecordKind::Neither;
}
