#include "platform/database/Statement.h"

#include <sqlite3.h>

#include "platform/database/PgLink.h"
#include "platform/database/RecordsetImpl.h"
#include "platform/database/Session.h"

namespace halcyra::platform::database {

struct Statement::Impl {
  std::shared_ptr<detail::Session> session;
  detail::StatementPtr statement;
  detail::ColumnCache columns;
  // PostgreSQL: the statement's Jet text. Sent whole each time, so a change of the
  // tables it reads (a column added) never meets a plan made before it.
  std::string pg_sql;

  void Reset(const std::vector<Value>& parameters) {
    sqlite3_reset(statement.get());
    sqlite3_clear_bindings(statement.get());
    detail::BindAll(*session, statement.get(), parameters);
  }
};

Statement detail::MakeStatement(std::shared_ptr<Session> session, StatementPtr statement) {
  auto impl = std::make_unique<Statement::Impl>();
  impl->session = std::move(session);
  impl->statement = std::move(statement);
  return Statement(std::move(impl));
}

Statement detail::MakePgStatement(std::shared_ptr<Session> session, std::string jet_sql) {
  auto impl = std::make_unique<Statement::Impl>();
  impl->session = std::move(session);
  impl->pg_sql = std::move(jet_sql);
  return Statement(std::move(impl));
}

Statement::Statement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

long long Statement::Execute(const std::vector<Value>& parameters) {
  if (auto& pg = impl_->session->pg) {
    detail::CheckTransaction(*impl_->session);
    return detail::PgChanged(detail::PgRun(*pg, impl_->pg_sql, parameters).get());
  }
  impl_->Reset(parameters);
  while (detail::Step(*impl_->session, impl_->statement.get())) {
  }
  const long long changed = sqlite3_changes64(impl_->session->handle);
  sqlite3_reset(impl_->statement.get());
  return changed;
}

Recordset Statement::Open(const std::vector<Value>& parameters, CursorType cursor) {
  if (auto& pg = impl_->session->pg) {
    detail::CheckTransaction(*impl_->session);
    return detail::PgRecordset(*pg, detail::PgRun(*pg, impl_->pg_sql, parameters).get(), cursor,
                               false);
  }
  impl_->Reset(parameters);
  auto rows =
      Recordset::Impl::Buffered(*impl_->session, impl_->statement.get(), cursor, &impl_->columns);
  sqlite3_reset(impl_->statement.get());
  return Recordset(std::move(rows));
}

}  // namespace halcyra::platform::database
