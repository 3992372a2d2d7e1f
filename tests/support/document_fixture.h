#pragma once

#include <gtest/gtest.h>

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

#include "document/zelmora_doc.h"
#include "platform/core/services.h"

// One record of a .zmr file, for building fixtures; texts are Windows-1252 bytes.
struct Record {
    Record(std::int32_t id, std::string title = "", std::string costCentre = "",
           std::int32_t effort = 1, std::int32_t employeeId = 0, std::int32_t cost = 0,
           std::string company = "", std::int32_t status = 0)
        : id(id),
          title(std::move(title)),
          costCentre(std::move(costCentre)),
          effort(effort),
          employeeId(employeeId),
          cost(cost),
          company(std::move(company)),
          status(status) {}

    std::int32_t id;
    std::string title;
    std::string costCentre;
    std::int32_t effort;
    std::int32_t employeeId;
    std::int32_t cost;
    std::string company;
    std::int32_t status;
};

QByteArray Int(std::int32_t value);
// The short text form (length below 255).
QByteArray Text(const std::string& cp1252);
QByteArray Bytes(const Record& record);
// A file: the count, then the records.
QByteArray File(const std::vector<Record>& records);
QByteArray File(std::int32_t count, const std::vector<Record>& records);

// Every occupied slot of the document's table, ascending.
std::vector<OrderData> Orders(const CZelmoraDoc& doc);

// A document with recorded services; loads and saves through in-memory devices.
class DocumentTest : public ::testing::Test {
  protected:
    bool Load(const QByteArray& bytes);
    QByteArray Save();
    // The budget refusals among the messages shown.
    std::size_t BudgetMessages() const;

    platform::RecordingServices services;
    platform::ScopedServices scope{services};
    CZelmoraDoc doc;
    std::string reason;
};
