#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "BatchPreview.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "Output.h"
#include "platform/database/Connection.h"
#include "x12utils/X12TextExport.h"
#include "x12utils/X12Validator.h"
#include "x12utils/m837Data.h"

namespace halcyralink {

using namespace halcyra::platform;
using namespace halcyra::x12utils;

namespace {

struct ValidateOptions {
  std::vector<long> batches;
  bool all_ready = false;
  long outbox = 0;
  std::string file;
  std::string user = "halcyralink";
};

// One interchange's problems on standard output, each line naming the interchange;
// returns how many there were.
std::size_t Report(const std::string& name, const std::vector<X12Problem>& problems) {
  for (const X12Problem& problem : problems) std::cout << name << ": " << problem.Line() << "\n";
  return problems.size();
}

// X12 text from a file holding X12 or a segment document.
std::string ReadInterchange(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UserError("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  const auto first = content.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && content[first] == '<') return X12TextFromXml(content);
  return content;
}

void Validate(const ValidateOptions& options) {
  const int sources = (options.batches.empty() ? 0 : 1) + (options.all_ready ? 1 : 0) +
                      (options.outbox > 0 ? 1 : 0) + (options.file.empty() ? 0 : 1);
  if (sources != 1)
    throw CLI::ValidationError("validate",
                               "name batches with --batch, or use --all-ready, --outbox ID or "
                               "a FILE (one of them)");
  std::size_t problems = 0, interchanges = 0;
  if (!options.file.empty()) {
    const std::string text = ReadInterchange(options.file);
    Note(options.file + ": checked against " + CheckedAs(text));
    problems += Report(options.file, ValidateX12(text));
    ++interchanges;
  } else {
    RequireInstallation();
    database::Connection connection(ReadingConnectionString());
    if (options.outbox > 0) {
      database::Recordset row =
          connection.OpenRecordset("SELECT Body FROM Outbox WHERE MsgID = ?", {options.outbox});
      if (row.IsEOF())
        throw UserError("there is no outbox document " + std::to_string(options.outbox));
      problems += Report("outbox " + std::to_string(options.outbox),
                         ValidateX12(X12TextFromXml(row.Field("Body"))));
      ++interchanges;
    } else {
      std::vector<long> batches = options.batches;
      if (options.all_ready) {
        database::Recordset ready = connection.OpenRecordset(
            "SELECT BatchID FROM ClaimBatches WHERE Status = 'S' ORDER BY BatchID");
        for (; !ready.IsEOF(); ready.MoveNext()) batches.push_back(std::stol(ready.Field(0)));
      }
      connection.Close();
      for (const long batch : batches) {
        m837Data::InterchangeContext context;
        const X12SegmentDocument& document =
            PreviewBatch(context, ReadingConnectionString(), batch, options.user);
        problems += Report("batch " + std::to_string(batch), ValidateX12(document));
        ++interchanges;
      }
    }
  }
  Note(std::to_string(problems) + " problem(s) in " + std::to_string(interchanges) +
       " interchange(s)");
  if (problems > 0) throw CommandExit{kExitFailed, ""};
}

}  // namespace

void AddValidateCommand(CLI::App& app) {
  auto options = std::make_shared<ValidateOptions>();
  auto* command = app.add_subcommand(
      "validate",
      "Check 837 interchanges as a payer's front-end edits would, or a received 999 or 277CA "
      "against its guide (GS08 chooses): one line per problem; exit 1 when there is one");
  command->add_option("--batch", options->batches, "BatchID of a ready batch (repeatable)");
  command->add_flag("--all-ready", options->all_ready, "Every batch ready to generate");
  command->add_option("--outbox", options->outbox, "MsgID of a queued document");
  command->add_option("FILE", options->file,
                      "An interchange file: X12 text or segment document; an 837, 999 or 277CA");
  command->add_option("--user", options->user, "Account user name written into built documents")
      ->capture_default_str();
  command->callback([options] { Validate(*options); });
}

}  // namespace halcyralink
