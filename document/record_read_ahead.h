#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "model/order_data.h"

namespace platform {
class CArchive;
}

// One record of a document file read from the archive, its texts decoded; the failure names
// the record (counted from 1).
void ReadRecord(platform::CArchive& ar, std::int32_t record, OrderData& data);

// Reads a file's records on a thread of its own, a few batches ahead of the thread that
// stores them: decoding the texts and storing the orders then share two cores. The records
// come in file order; what the reading met at a record (a damaged file, no memory) is thrown
// to the taker at that record, after every record before it, just as a read one record at a
// time would meet it. The archive is the reader's until this is destroyed.
class RecordReadAhead {
  public:
    RecordReadAhead(platform::CArchive& ar, std::int32_t count);
    // Stops the reading wherever it is (the taker may stop early, on an error of its own).
    ~RecordReadAhead();
    RecordReadAhead(const RecordReadAhead&) = delete;
    RecordReadAhead& operator=(const RecordReadAhead&) = delete;

    // The next record, valid until the next call; nullptr after the last.
    const OrderData* Next();

    static constexpr std::size_t kBatch = 1024;

  private:
    struct Batch {
        std::vector<OrderData> records = std::vector<OrderData>(kBatch);
        std::size_t size = 0;
        bool last = false;
        std::exception_ptr error;
    };
    static constexpr std::size_t kBatches = 4;

    void Read();

    platform::CArchive& ar;
    const std::int32_t count;
    std::array<Batch, kBatches> batches;
    std::mutex mutex;
    std::condition_variable changed;
    // Batches filled and batches given back, counted from the start; the reader stays at most
    // kBatches ahead.
    std::size_t filled = 0;
    std::size_t taken = 0;
    bool stop = false;
    // The taker's place: in batch taken % kBatches, the next record.
    std::size_t next = 0;
    bool holding = false;
    std::thread thread;
};
