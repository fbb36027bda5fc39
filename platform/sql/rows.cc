/*
 * Gives access to the cells of a libpq result and builds such results in memory. Rows holds the
 * pg_result and frees it; the Row values it hands out carry a plain pointer and a row number, so
 * copying one is cheap and frees nothing. Both scanning methods run CheckScan over the complete
 * row before their first assignment, which is why a failed scan changes no target. A bad index
 * fails an AMBREL_CHECK, whereas a NULL or a wrong count comes back as an Error.
 */
#include "platform/sql/rows.h"

#include <libpq-fe.h>

#include <limits>
#include <string>

#include "platform/errors/check.h"

namespace ambrel::sql {

namespace {

std::string NullCellMessage(pg_result* result, int column) {
  std::string message = "sql: column ";
  message += std::to_string(column);
  message += " (\"";
  message += PQfname(result, column);
  message += "\") is NULL, not a text";
  return message;
}

std::string ColumnCountMessage(std::size_t cells, int columns) {
  std::string message = "sql: cannot scan a row of ";
  message += std::to_string(columns);
  message += columns == 1 ? " column into " : " columns into ";
  message += std::to_string(cells);
  message += cells == 1 ? " text" : " texts";
  return message;
}

}  // namespace

int Row::NumColumns() const noexcept { return PQnfields(result_); }

bool Row::IsNull(int column) const {
  AMBREL_CHECK(column >= 0 && column < NumColumns(), "sql: column index out of range");
  return PQgetisnull(result_, row_, column) != 0;
}

std::string_view Row::Text(int column) const {
  AMBREL_CHECK(column >= 0 && column < NumColumns(), "sql: column index out of range");
  // libpq gives a NULL cell an empty value of length 0, so the view alone cannot tell NULL from an
  // empty text.
  return std::string_view(PQgetvalue(result_, row_, column),
                          static_cast<std::size_t>(PQgetlength(result_, row_, column)));
}

Error Row::CheckScan(std::size_t cells) const {
  const int columns = NumColumns();
  // Widening the int, rather than narrowing the size, keeps a huge span from wrapping into a
  // matching count.
  if (cells != static_cast<std::size_t>(columns)) {
    return errors::New(ColumnCountMessage(cells, columns));
  }
  for (int c = 0; c < columns; ++c) {
    if (PQgetisnull(result_, row_, c)) return errors::New(NullCellMessage(result_, c));
  }
  return Error();
}

Error Row::Scan(std::span<std::string> cells) const {
  if (Error err = CheckScan(cells.size())) return err;
  // CheckScan has matched the size to an int column count, so the casts lose nothing and Text's
  // range check holds.
  for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = Text(static_cast<int>(c));
  return Error();
}

Error Row::ScanInto(std::span<std::string* const> cells) const {
  if (Error err = CheckScan(cells.size())) return err;
  for (std::size_t c = 0; c < cells.size(); ++c) *cells[c] = Text(static_cast<int>(c));
  return Error();
}

void Rows::Free::operator()(pg_result* result) const noexcept { PQclear(result); }

int Rows::NumColumns() const noexcept { return result_ ? PQnfields(result_.get()) : 0; }

int Rows::NumRows() const noexcept { return result_ ? PQntuples(result_.get()) : 0; }

std::string_view Rows::ColumnName(int column) const {
  AMBREL_CHECK(column >= 0 && column < NumColumns(), "sql: column index out of range");
  return PQfname(result_.get(), column);
}

Row Rows::operator[](int row) const {
  AMBREL_CHECK(row >= 0 && row < NumRows(), "sql: row index out of range");
  return Row(result_.get(), row);
}

Rows CannedRows(const std::vector<std::string>& columns,
                const std::vector<std::vector<std::optional<std::string>>>& cells) {
  constexpr std::size_t kMax = std::numeric_limits<int>::max();
  AMBREL_CHECK(columns.size() <= kMax && cells.size() <= kMax, "sql: too many canned cells");
  // Owned from here on, so the result is freed even if a vector below throws.
  Rows rows(PQmakeEmptyPGresult(nullptr, PGRES_TUPLES_OK));
  AMBREL_CHECK(rows.result_ != nullptr, "sql: out of memory");
  std::vector<PGresAttDesc> descs(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // libpq copies the names and does not write to them; the cast is there for its non-const
    // field.
    descs[c].name = const_cast<char*>(columns[c].c_str());
    descs[c].typid = 25;  // text
    descs[c].typlen = -1;
    descs[c].atttypmod = -1;
  }
  // The columns must exist before PQsetvalue can store a cell in them.
  AMBREL_CHECK(PQsetResultAttrs(rows.result_.get(), static_cast<int>(descs.size()), descs.data()),
               "sql: out of memory");
  // PQsetvalue adds a row when the index equals the current row count and refuses a larger one, so
  // rows go in by ascending index.
  for (std::size_t r = 0; r < cells.size(); ++r) {
    AMBREL_CHECK(cells[r].size() == columns.size(), "sql: canned row with the wrong cell count");
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::optional<std::string>& cell = cells[r][c];
      AMBREL_CHECK(!cell || cell->size() <= kMax, "sql: canned cell too long");
      // A null pointer with length -1 stores NULL; an empty string has length 0 and stays a text.
      char* value = cell ? const_cast<char*>(cell->data()) : nullptr;
      const int length = cell ? static_cast<int>(cell->size()) : -1;
      AMBREL_CHECK(
          PQsetvalue(rows.result_.get(), static_cast<int>(r), static_cast<int>(c), value, length),
          "sql: out of memory");
    }
  }
  return rows;
}

}  // namespace ambrel::sql
