// The code tables (ICD-9, ICD-10 and procedure codes). Records are staged in a temporary
// table as they are read, then written with three set statements: changed codes
// updated, new codes added and, once the whole file has been read, codes the file
// lacks removed. A cancel or an error writes what was read before it, so the table
// never loses the old codes the file did not reach. Codes compare as the code tables
// compare them, without regard to case: a code is one row whatever its letter case,
// and the file's spelling (its last record of the code) is the one kept.
#include <memory>
#include <string>
#include <vector>

#include "sync/ApplyContext.h"
#include "sync/ApplyRecords.h"
#include "sync/RecordValues.h"

namespace halcyra::sync {
namespace {

using sync_records::Field;
using sync_records::Kind;

struct CodeTable {
  const char* table;
  std::vector<Field> fields;  // the code first
};

const CodeTable& TableOf(SYNC_TASKS task) {
  static const CodeTable kIcd9{"Codes_ICD9",
                               {{"ID", "Code", Kind::kText}, {"Ds", "Description", Kind::kText}}};
  static const CodeTable kIcd10{"Codes_ICD10", kIcd9.fields};
  static const CodeTable kProcedures{"Codes_ProcedureCodes",
                                     {{"ID", "Code", Kind::kText},
                                      {"Ds", "Description", Kind::kText},
                                      {"Lv", "Level", Kind::kText},
                                      {"Ty", "Type", Kind::kText}}};
  if (task == ST_ICD9) return kIcd9;
  return task == ST_ICD10 ? kIcd10 : kProcedures;
}

std::string Quoted(const char* column) {
  return std::string("[") + column + "]";
}

class StagedCodes {
 public:
  StagedCodes(platform::database::Connection& connection, const CodeTable& table)
      : connection_(connection), table_(table) {
    std::string columns;
    std::string marks;
    std::string create =
        "CREATE TEMP TABLE IF NOT EXISTS SyncStage" + std::string(table.table) + " (";
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
      const std::string column = Quoted(table.fields[i].column);
      const char* separator = i == 0 ? "" : ", ";
      columns += separator + column;
      marks += std::string(separator) + "?";
      create += separator + column + (i == 0 ? " TEXT COLLATE NOCASE PRIMARY KEY" : " TEXT");
    }
    stage_ = "temp.SyncStage" + std::string(table.table);
    columns_ = columns;
    // The stage lives in memory: it is rebuilt by every apply and never read elsewhere.
    connection_.ExecuteScript("PRAGMA temp_store = MEMORY; " + create + "); DELETE FROM " + stage_ +
                              ";");
    // A code that comes twice keeps its last record.
    insert_ = std::make_unique<platform::database::Statement>(connection_.Prepare(
        "INSERT OR REPLACE INTO " + stage_ + " (" + columns + ") VALUES (" + marks + ")"));
  }

  void Add(const std::vector<platform::database::Value>& values) { insert_->Execute(values); }

  // Writes what was staged; complete also removes the codes the file lacks.
  void Flush(bool complete) {
    const std::string table = table_.table;
    const std::string code = Quoted(table_.fields.front().column);
    std::string assignments;
    std::string differs;
    // Every column, the code's spelling too, compared byte for byte.
    for (std::size_t i = 0; i < table_.fields.size(); ++i) {
      const std::string column = Quoted(table_.fields[i].column);
      if (i > 0) {
        assignments += ", ";
        differs += " OR ";
      }
      assignments += column + " = s." + column;
      differs += table + "." + column + " IS NOT s." + column + " COLLATE BINARY";
    }
    std::string script = "UPDATE " + table + " SET " + assignments + " FROM " + stage_ +
                         " AS s WHERE s." + code + " = " + table + "." + code + " AND (" + differs +
                         ");";
    script += "INSERT INTO " + table + " (" + columns_ + ") SELECT " + columns_ + " FROM " +
              stage_ + " WHERE " + code + " NOT IN (SELECT " + code + " FROM " + table + " WHERE " +
              code + " IS NOT NULL);";
    if (complete) {
      script += "DELETE FROM " + table + " WHERE " + code + " IS NULL OR " + code +
                " NOT IN (SELECT " + code + " FROM " + stage_ + ");";
      // Rows an earlier, case-sensitive apply left twice.
      script += "DELETE FROM " + table + " WHERE rowid NOT IN (SELECT MIN(rowid) FROM " + table +
                " GROUP BY " + code + " COLLATE NOCASE);";
    }
    script += "DELETE FROM " + stage_ + ";";
    connection_.ExecuteScript(script);
  }

 private:
  platform::database::Connection& connection_;
  const CodeTable& table_;
  std::string stage_;
  std::string columns_;
  std::unique_ptr<platform::database::Statement> insert_;
};

}  // namespace

bool IsCodeTask(SYNC_TASKS task) {
  return task == ST_ICD9 || task == ST_ICD10 || task == ST_PROC_CODES;
}

bool CodeTableEmpty(platform::database::Connection& connection, SYNC_TASKS task) {
  auto rows =
      connection.OpenRecordset("SELECT 1 FROM " + std::string(TableOf(task).table) + " LIMIT 1");
  return rows.IsEOF();
}

bool ApplyCodeRecords(ApplyContext& context, SYNC_TASKS task, const pugi::xml_node& root,
                      std::size_t n) {
  const CodeTable& table = TableOf(task);
  return RunKeepingWrites(*context.connection, [&] {
    StagedCodes staged(*context.connection, table);
    std::vector<platform::database::Value> values;
    values.reserve(table.fields.size());
    int last_percent = 0;
    std::size_t k = 0;
    try {
      for (pugi::xml_node record = root.first_child(); record; record = record.next_sibling()) {
        ++k;
        values.clear();
        for (const Field& field : table.fields)
          values.push_back(sync_records::Convert(record, field, k, context.source));
        staged.Add(values);
        const int percent = sync_records::RoundedPercent(k, n);
        if (percent == last_percent) continue;
        last_percent = percent;
        bool cancel = false;
        context.progress(percent, cancel);
        if (cancel) {
          staged.Flush(false);
          return false;
        }
      }
    } catch (...) {
      // The records read before the error are written; the error is the one reported.
      try {
        staged.Flush(false);
      } catch (...) {
      }
      throw;
    }
    staged.Flush(true);
    return true;
  });
}

}  // namespace halcyra::sync
