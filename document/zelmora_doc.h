#pragma once

#include "model/order_table.h"
#include "platform/core/document.h"

// The application's one document: owns the order table for its whole life, empties it for a
// new document and writes it to / reads it from a .zmr file.
class CZelmoraDoc : public platform::CDocument {
  public:
    CZelmoraDoc() = default;
    ~CZelmoraDoc() override = default;

    bool OnNewDocument() override;
    void Serialize(platform::CArchive& ar) override;

    COrderTable m_orderTable;

  private:
    void ResetTable();
    void Store(platform::CArchive& ar);
    void Load(platform::CArchive& ar);
};
