// The rows of one query result, read as text.
//
// `Rows` owns a complete result: every row has arrived before the query that
// made it returns, so reading rows cannot fail part way through (a connection
// lost in the middle of a result fails the query itself). The result is freed
// when `Rows` is destroyed or closed.
//
//   std::vector<std::string> cells(2);
//   for (const sql::Row& row : rows) {
//     if (Error err = row.Scan(cells)) return err;   // NULL cell, wrong column count
//     use(cells[0], cells[1]);
//   }
//
// A `Row` is a view into its `Rows` and is valid only while that lives.
#ifndef AMBREL_PLATFORM_SQL_ROWS_H_
#define AMBREL_PLATFORM_SQL_ROWS_H_

#include <concepts>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors/error.h"

struct pg_result;

namespace ambrel::sql {

namespace internal {
class Connection;
}  // namespace internal

class Row {
 public:
  int NumColumns() const noexcept;

  // True when the cell holds SQL NULL. `column` must be in [0, NumColumns()).
  bool IsNull(int column) const;

  // The cell's text; the empty text for NULL. `column` must be in [0, NumColumns()).
  std::string_view Text(int column) const;

  // Stores the row's cells, in column order, into `cells`. Fails, leaving
  // `cells` untouched, when the row has a number of columns other than
  // `cells.size()` or when a cell is NULL.
  Error Scan(std::span<std::string> cells) const;

  // The same with one text per column: `row.Scan(name)`, `row.Scan(a, b)`.
  Error Scan(std::same_as<std::string> auto&... cells) const {
    static_assert(sizeof...(cells) > 0, "scan into at least one text");
    std::string* targets[] = {&cells...};
    return ScanInto(targets);
  }

 private:
  friend class Rows;
  Row(pg_result* result, int row) noexcept : result_(result), row_(row) {}
  Error CheckScan(std::size_t cells) const;
  Error ScanInto(std::span<std::string* const> cells) const;

  pg_result* result_;
  int row_;
};

class Rows {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Row;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Row;

    iterator() = default;
    Row operator*() const noexcept { return Row(result_, row_); }
    iterator& operator++() noexcept { return ++row_, *this; }
    iterator operator++(int) noexcept {
      iterator old = *this;
      ++row_;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) noexcept {
      return a.row_ == b.row_ && a.result_ == b.result_;
    }

   private:
    friend class Rows;
    iterator(pg_result* result, int row) noexcept : result_(result), row_(row) {}
    pg_result* result_ = nullptr;
    int row_ = 0;
  };

  // No columns and no rows.
  Rows() noexcept = default;

  int NumColumns() const noexcept;
  int NumRows() const noexcept;
  bool empty() const noexcept { return NumRows() == 0; }

  // The name that the result gives column `column`, in [0, NumColumns()).
  std::string_view ColumnName(int column) const;

  // Row `row`, in [0, NumRows()).
  Row operator[](int row) const;

  iterator begin() const noexcept { return iterator(result_.get(), 0); }
  iterator end() const noexcept { return iterator(result_.get(), NumRows()); }

  // Frees the result now; the rows are then empty.
  void Close() noexcept { result_.reset(); }

 private:
  friend class internal::Connection;
  friend Rows CannedRows(const std::vector<std::string>& columns,
                         const std::vector<std::vector<std::optional<std::string>>>& cells);

  struct Free {
    void operator()(pg_result* result) const noexcept;
  };
  explicit Rows(pg_result* result) noexcept : result_(result) {}

  std::unique_ptr<pg_result, Free> result_;
};

// Rows built in memory, for tests of code that reads rows: `columns` names
// the columns, each entry of `cells` is one row with exactly one cell per
// column, and an absent cell is NULL.
Rows CannedRows(const std::vector<std::string>& columns,
                const std::vector<std::vector<std::optional<std::string>>>& cells);

}  // namespace ambrel::sql

#endif  // AMBREL_PLATFORM_SQL_ROWS_H_
