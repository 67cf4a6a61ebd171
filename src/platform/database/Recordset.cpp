#include "platform/database/Recordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/AutomationError.h"
#include "platform/Text.h"
#include "platform/Utf8.h"
#include "platform/database/DatabaseError.h"
#include "platform/database/RecordsetImpl.h"

namespace halcyra::platform::database {
namespace {

// Case-insensitive wildcard match: * and % any run, ? and _ one character.
bool Like(std::string_view text, std::string_view pattern) {
  std::size_t t = 0, p = 0, star_p = std::string_view::npos, star_t = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '%')) {
      star_p = p++;
      star_t = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == '_' ||
                                      std::tolower(static_cast<unsigned char>(pattern[p])) ==
                                          std::tolower(static_cast<unsigned char>(text[t])))) {
      ++p;
      ++t;
    } else if (star_p != std::string_view::npos) {
      p = star_p + 1;
      t = ++star_t;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '%')) ++p;
  return p == pattern.size();
}

std::optional<double> Number(std::string_view text) {
  const std::string copy = Trim(text);
  if (copy.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

[[noreturn]] void RaiseBadFilter(std::string_view criteria) {
  RaiseDatabaseError("The filter \"" + std::string(criteria) +
                     "\" is not of the form Field = value or Field LIKE 'text'");
}

// Reads a quoted text at pos ('' for a quote); raises when it is not closed.
std::string QuotedText(std::string_view criteria, std::size_t pos) {
  std::string out;
  for (std::size_t i = pos + 1; i < criteria.size(); ++i) {
    if (criteria[i] == '\'') {
      if (i + 1 < criteria.size() && criteria[i + 1] == '\'') {
        out += '\'';
        ++i;
        continue;
      }
      if (!Trim(criteria.substr(i + 1)).empty()) RaiseBadFilter(criteria);
      return out;
    }
    out += criteria[i];
  }
  RaiseBadFilter(criteria);
}

}  // namespace

namespace detail {
Session::~Session() {
  sqlite3_close_v2(handle);
}
void StatementDeleter::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

std::shared_ptr<const Columns> ColumnsOf(sqlite3_stmt* statement) {
  auto columns = std::make_shared<Columns>();
  const int count = sqlite3_column_count(statement);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(statement, i);
    columns->names.emplace_back(name ? name : "");
    columns->kinds.push_back(KindOfDeclaredType(sqlite3_column_decltype(statement, i)));
    columns->index_by_name[AsciiLowerCase(columns->names.back())] = i;
  }
  return columns;
}

int Columns::IndexOf(std::string_view name) const {
  // Names are short: lower-cased on the stack, so a lookup allocates nothing.
  char buffer[64] = {};
  if (name.size() > sizeof buffer) {
    const auto found = index_by_name.find(AsciiLowerCase(name));
    return found == index_by_name.end() ? -1 : found->second;
  }
  for (std::size_t i = 0; i < name.size(); ++i)
    buffer[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  const auto found = index_by_name.find(std::string_view(buffer, name.size()));
  return found == index_by_name.end() ? -1 : found->second;
}

std::shared_ptr<const Columns> ColumnCache::Of(sqlite3_stmt* statement) {
  const int count = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0);
  if (!columns || count != prepared) {
    columns = ColumnsOf(statement);
    prepared = count;
  }
  return columns;
}
}  // namespace detail

std::unique_ptr<Recordset::Impl> Recordset::Impl::Live(std::shared_ptr<detail::Session> session,
                                                       detail::StatementPtr statement) {
  auto impl = std::make_unique<Impl>();
  impl->cursor = CursorType::kForwardOnly;
  impl->columns = detail::ColumnsOf(statement.get());
  impl->live = true;
  impl->at_end = !detail::Step(*session, statement.get());
  impl->session = std::move(session);
  impl->statement = std::move(statement);
  if (impl->at_end) impl->statement.reset();
  return impl;
}

std::unique_ptr<Recordset::Impl> Recordset::Impl::Buffered(detail::Session& session,
                                                           sqlite3_stmt* statement,
                                                           CursorType cursor,
                                                           detail::ColumnCache* cache) {
  auto impl = std::make_unique<Impl>();
  impl->cursor = cursor;
  bool row = detail::Step(session, statement);
  // Read after the first step, which prepares the statement again when the schema
  // has changed since.
  impl->columns = cache ? cache->Of(statement) : detail::ColumnsOf(statement);
  const std::vector<ColumnKind>& kinds = impl->columns->kinds;
  const int count = static_cast<int>(kinds.size());
  for (; row; row = detail::Step(session, statement)) {
    for (int i = 0; i < count; ++i) {
      Cell cell;
      cell.type = sqlite3_column_type(statement, i);
      if (cell.type == SQLITE_INTEGER) {
        cell.integer = sqlite3_column_int64(statement, i);
      } else if (cell.type == SQLITE_FLOAT) {
        cell.real = sqlite3_column_double(statement, i);
      } else if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB) {
        const void* data = cell.type == SQLITE_TEXT
                               ? static_cast<const void*>(sqlite3_column_text(statement, i))
                               : sqlite3_column_blob(statement, i);
        cell.size = static_cast<std::uint32_t>(sqlite3_column_bytes(statement, i));
        cell.offset = static_cast<std::uint32_t>(impl->bytes.size());
        if (data)
          impl->bytes.append(static_cast<const char*>(data), cell.size);
        else
          cell.size = 0;
      }
      impl->cells.push_back(cell);
    }
    ++impl->row_count;
  }
  impl->visible.resize(impl->row_count);
  for (std::size_t i = 0; i < impl->row_count; ++i) impl->visible[i] = i;
  impl->at_end = impl->visible.empty();
  return impl;
}

std::optional<std::string> Recordset::Impl::Text(std::size_t row, int column) const {
  const auto count = columns->kinds.size();
  const Cell& cell = cells[row * count + static_cast<std::size_t>(column)];
  return RenderText(cell.type, cell.integer, cell.real,
                    std::string_view(bytes.data() + cell.offset, cell.size),
                    columns->kinds[static_cast<std::size_t>(column)]);
}

Recordset::Recordset() = default;
Recordset::Recordset(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

bool Recordset::IsOpen() const {
  return impl_ != nullptr;
}
void Recordset::Close() {
  impl_.reset();
}

namespace {
const Recordset::Impl& Open(const std::unique_ptr<Recordset::Impl>& impl) {
  if (!impl) RaiseDatabaseError("Operation is not allowed when the recordset is closed");
  return *impl;
}
}  // namespace

bool Recordset::IsEOF() const {
  return Open(impl_).at_end;
}

void Recordset::MoveNext() {
  Open(impl_);
  if (impl_->at_end) RaisePlatformError(kNoCurrentRecord, kErrorSource);
  if (impl_->live) {
    impl_->at_end = !detail::Step(*impl_->session, impl_->statement.get());
    if (impl_->at_end) impl_->statement.reset();
  } else {
    ++impl_->position;
    impl_->at_end = impl_->position >= impl_->visible.size();
  }
}

void Recordset::MoveFirst() {
  Open(impl_);
  if (impl_->live || impl_->forward_only)
    throw AutomationError(kOperationNotAllowed, kErrorSource,
                          std::string(kOperationNotAllowed.text) + " (MoveFirst)");
  impl_->position = 0;
  impl_->at_end = impl_->visible.empty();
}

long Recordset::RecordCount() const {
  Open(impl_);
  return impl_->live || impl_->forward_only ? -1 : static_cast<long>(impl_->visible.size());
}

int Recordset::FieldCount() const {
  return static_cast<int>(Open(impl_).columns->names.size());
}

std::string Recordset::FieldName(int index) const {
  const auto& impl = Open(impl_);
  if (index < 0 || index >= static_cast<int>(impl.columns->names.size()))
    RaisePlatformError(kItemNotFound, kErrorSource, std::to_string(index));
  return impl.columns->names[static_cast<std::size_t>(index)];
}

bool Recordset::HasField(std::string_view name) const {
  return Open(impl_).columns->IndexOf(name) >= 0;
}

namespace {
int ColumnIndex(const Recordset::Impl& impl, std::string_view name) {
  const int index = impl.columns->IndexOf(name);
  if (index < 0) RaisePlatformError(kItemNotFound, kErrorSource, std::string(name));
  return index;
}

std::optional<std::string> CurrentValue(const Recordset::Impl& impl, int column) {
  if (column < 0 || column >= static_cast<int>(impl.columns->names.size()))
    RaisePlatformError(kItemNotFound, kErrorSource, std::to_string(column));
  if (impl.at_end) RaisePlatformError(kNoCurrentRecord, kErrorSource);
  if (impl.live)
    return ColumnText(impl.statement.get(), column,
                      impl.columns->kinds[static_cast<std::size_t>(column)]);
  return impl.Text(impl.visible[impl.position], column);
}
}  // namespace

std::string Recordset::Field(std::string_view name) const {
  const auto& impl = Open(impl_);
  return CurrentValue(impl, ColumnIndex(impl, name)).value_or("");
}

std::string Recordset::Field(int index) const {
  return CurrentValue(Open(impl_), index).value_or("");
}

bool Recordset::IsNull(std::string_view name) const {
  const auto& impl = Open(impl_);
  return !CurrentValue(impl, ColumnIndex(impl, name)).has_value();
}

void Recordset::Filter(std::string_view criteria) {
  Open(impl_);
  if (impl_->live || impl_->forward_only)
    throw AutomationError(kOperationNotAllowed, kErrorSource,
                          std::string(kOperationNotAllowed.text) + " (Filter)");
  impl_->visible.clear();
  const std::string text = Trim(criteria);
  if (text.empty()) {
    for (std::size_t i = 0; i < impl_->row_count; ++i) impl_->visible.push_back(i);
    MoveFirst();
    return;
  }
  // Field name: a word or a [bracketed] name.
  std::size_t pos = 0;
  std::string field;
  if (text[0] == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos) RaiseBadFilter(criteria);
    field = text.substr(1, close - 1);
    pos = close + 1;
  } else {
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '=') ++pos;
    field = text.substr(0, pos);
  }
  const int column = ColumnIndex(*impl_, field);
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool like = false;
  if (pos < text.size() && text[pos] == '=') {
    ++pos;
  } else if (AsciiLowerCase(text.substr(pos, 5)) == "like ") {
    like = true;
    pos += 5;
  } else {
    RaiseBadFilter(criteria);
  }
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos >= text.size()) RaiseBadFilter(criteria);
  const bool quoted = text[pos] == '\'';
  const std::string operand = quoted ? QuotedText(text, pos) : Trim(text.substr(pos));
  if (like && !quoted) RaiseBadFilter(criteria);
  const std::optional<double> number = quoted ? std::nullopt : Number(operand);
  if (!quoted && !number) RaiseBadFilter(criteria);
  for (std::size_t i = 0; i < impl_->row_count; ++i) {
    const auto value = impl_->Text(i, column);
    if (!value) continue;  // NULL matches nothing
    bool match;
    if (like) {
      match = Like(*value, operand);
    } else if (number) {
      const auto cell = Number(*value);
      match = cell && *cell == *number;
    } else {
      match = EqualsIgnoreCase(*value, operand);
    }
    if (match) impl_->visible.push_back(i);
  }
  MoveFirst();
}

}  // namespace halcyra::platform::database
