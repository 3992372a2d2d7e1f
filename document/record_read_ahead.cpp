/*
 * Decodes records on a worker thread into a ring of batches and hands them out one at a time. Read
 * fills a batch without holding the mutex and publishes it by raising filled; Next walks through
 * it and gives it back by raising taken. The mutex covers the two counters and stop, while a
 * batch's contents belong to one side at a time.
 */
#include "document/record_read_ahead.h"

#include "platform/core/archive.h"
#include "platform/core/number_text.h"

void ReadRecord(platform::CArchive& ar, std::int32_t record, OrderData& data) {
    try {
        ar >> data.id >> data.title >> data.costCentre >> data.effort >> data.employeeId >>
            data.cost >> data.company >> data.status;
    } catch (platform::CArchiveException& e) {
        e.SetContext("Datensatz " + platform::DecimalText(record));
        throw;
    }
}

RecordReadAhead::RecordReadAhead(platform::CArchive& archive, std::int32_t records)
    : ar(archive), count(records) {
    // Started in the body, once every member that Read uses is initialised.
    thread = std::thread([this] { Read(); });
}

RecordReadAhead::~RecordReadAhead() {
    {
        // Without the lock, stop could change between the reader's check and its sleep, and join
        // would wait forever.
        const std::lock_guard lock(mutex);
        stop = true;
    }
    changed.notify_all();
    // Read looks at stop only between batches, so this may last until the current batch ends.
    thread.join();
}

void RecordReadAhead::Read() {
    std::int32_t record = 0;
    for (;;) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return stop || filled - taken < kBatches; });
        if (stop) {
            return;
        }
        // With filled at 5 the slot is 5 % 4 = 1; the wait ensured taken is at least 2, so that
        // slot was given back.
        Batch& batch = batches[filled % kBatches];
        lock.unlock();
        batch.size = 0;
        batch.last = false;
        batch.error = nullptr;
        while (batch.size < kBatch) {
            if (record == count) {
                batch.last = true;
                break;
            }
            ++record;  // counted up before use, so even a count of INT_MAX never overflows it
            try {
                ReadRecord(ar, record, batch.records[batch.size]);
            } catch (...) {
                // The failed record is not counted in size, so Next hands out those before it
                // first.
                batch.error = std::current_exception();
                batch.last = true;
                break;
            }
            ++batch.size;
        }
        lock.lock();
        ++filled;
        const bool last = batch.last;
        lock.unlock();
        changed.notify_all();
        if (last) {
            return;
        }
    }
}

const OrderData* RecordReadAhead::Next() {
    for (;;) {
        if (holding) {
            Batch& batch = batches[taken % kBatches];
            if (next < batch.size) {
                return &batch.records[next++];
            }
            // A final batch is never given back: further calls rethrow the same error or return
            // nullptr again.
            if (batch.error) {
                std::rethrow_exception(batch.error);
            }
            if (batch.last) {
                return nullptr;
            }
            // Given back for the reader to fill again.
            {
                const std::lock_guard lock(mutex);
                ++taken;
            }
            changed.notify_all();
            holding = false;
        }
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return filled > taken; });
        holding = true;
        next = 0;
    }
}
