#include "platform/core/list_row_store.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

using platform::ListRowStore;

namespace {

// Three cells per row, "s<row>.<column>", never changing.
// GCC 12 at -O3 takes std::string's copy of a short literal, assigned or put in front, for
// an overlapping one (-Wrestrict; GCC bugs 105329 and 105651): a false positive, silenced here
// only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
class Source : public platform::ListRowSource {
  public:
    int CellCount() const override { return 3; }
    void Cell(std::size_t row, int column, std::string& text) const override {
        text = "s" + std::to_string(row) + "." + std::to_string(column);
    }
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// What the store should hold: every row as its plain cell texts.
using Table = std::vector<std::vector<std::string>>;

void ExpectSame(const ListRowStore& store, const Table& table, int step) {
    ASSERT_EQ(store.RowCount(), table.size()) << "step " << step;
    for (std::size_t row = 0; row < table.size(); ++row) {
        for (std::size_t column = 0; column < 8; ++column) {
            const std::string expected =
                column < table[row].size() ? table[row][column] : std::string();
            ASSERT_EQ(std::string(store.CellAt(row, column)), expected)
                << "step " << step << ", row " << row << ", column " << column;
        }
    }
}

// Every form a row can take (being written, stored, read from the source, a written copy of a
// source row) meets every change, with short and long cells and enough rewrites that the store
// compacts itself; after each step the texts must be those of a plain table.
TEST(ListRowStore, AgreesWithAPlainTableThroughEveryKindOfChange) {
    std::mt19937 random(12);
    const auto below = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const auto text = [&](int step) {
        // Now and then a cell too long for a one-byte length.
        const std::size_t length = below(10) == 0 ? 300 : below(9);
        std::string value = std::to_string(step);
        value.resize(length, 'x');
        return value;
    };
    const Source source;
    ListRowStore store;
    Table table;
    for (int step = 0; step < 6000; ++step) {
        const std::size_t what = below(100);
        if (what < 30) {
            const std::size_t at = below(table.size() + 1);
            const std::string first = text(step);
            store.InsertRow(at, first);
            table.insert(table.begin() + static_cast<std::ptrdiff_t>(at),
                         std::vector<std::string>{first});
        } else if (what < 85 && !table.empty()) {
            const std::size_t row = below(table.size());
            const std::size_t column = below(7);
            const std::string value = text(step);
            ASSERT_TRUE(store.SetCell(row, column, value));
            if (table[row].size() <= column) {
                table[row].resize(column + 1);
            }
            table[row][column] = value;
        } else if (what < 89) {
            const std::size_t count = below(20);
            store.AppendSourceRows(&source, count);
            for (std::size_t row = 0; row < count; ++row) {
                std::vector<std::string> cells;
                for (int column = 0; column < source.CellCount(); ++column) {
                    source.Cell(row, column, cells.emplace_back());
                }
                table.push_back(cells);
            }
        } else if (what < 92) {
            const std::size_t column = below(7);
            store.DeleteCell(column);
            for (auto& cells : table) {
                if (column < cells.size()) {
                    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(column));
                }
            }
        } else if (what < 93) {
            store.Clear(below(2) == 0);
            table.clear();
        } else {
            store.Settle();
        }
        ExpectSame(store, table, step);
    }
}

// GCC 12 at -O3 takes std::string's copy of a short literal, assigned or put in front, for
// an overlapping one (-Wrestrict; GCC bugs 105329 and 105651): a false positive, silenced here
// only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
TEST(ListRowStore, ManyRewritesOfLongCellsKeepEveryRowsTexts) {
    const Source source;
    ListRowStore store;
    store.AppendSourceRows(&source, 3);
    for (int row = 0; row < 3; ++row) {
        store.InsertRow(0, "row" + std::to_string(row));
    }
    // Three stored rows above three source rows, the source rows written once; then the stored
    // rows are rewritten until the replaced bytes far outweigh the live ones, so that the store
    // compacts several times on the way and must carry the written copies along.
    const auto fill = [](int step) { return std::string(300, static_cast<char>('a' + step % 26)); };
    for (std::size_t row = 3; row < 6; ++row) {
        ASSERT_TRUE(store.SetCell(row, 1, "kept" + std::to_string(row)));
    }
    for (int step = 0; step < 6000; ++step) {
        ASSERT_TRUE(store.SetCell(static_cast<std::size_t>(step % 3), 1, fill(step)));
    }
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(store.CellAt(row, 0), "row" + std::to_string(2 - row));
        EXPECT_EQ(store.CellAt(row, 1), fill(5997 + static_cast<int>(row)));
    }
    for (std::size_t row = 3; row < 6; ++row) {
        const std::string prefix = "s" + std::to_string(row - 3);
        EXPECT_EQ(store.CellAt(row, 0), prefix + ".0");
        EXPECT_EQ(store.CellAt(row, 1), "kept" + std::to_string(row));
        EXPECT_EQ(store.CellAt(row, 2), prefix + ".2");
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(ListRowStore, ACellBeyondTheLastOneARowCanHoldIsRefused) {
    ListRowStore store;
    store.InsertRow(0, "a");
    store.InsertRow(1, "b");  // row 0 is stored now, row 1 still being written
    for (std::size_t row : {0u, 1u}) {
        EXPECT_TRUE(store.SetCell(row, ListRowStore::kMaxCells - 1, "last")) << row;
        EXPECT_FALSE(store.SetCell(row, ListRowStore::kMaxCells, "beyond")) << row;
        EXPECT_EQ(store.CellAt(row, ListRowStore::kMaxCells - 1), "last") << row;
        EXPECT_EQ(store.CellAt(row, ListRowStore::kMaxCells), "") << row;
    }
    store.Settle();
    EXPECT_EQ(store.CellAt(1, ListRowStore::kMaxCells - 1), "last");
    EXPECT_EQ(store.CellAt(1, 0), "b");
}

}  // namespace
