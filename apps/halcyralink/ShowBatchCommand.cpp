#include <iostream>
#include <memory>

#include "BatchPreview.h"
#include "Commands.h"
#include "Installation.h"
#include "x12utils/m837Data.h"

namespace halcyralink {

using namespace halcyra::x12utils;

namespace {

struct ShowBatchOptions {
  std::string database;
  std::string user = "halcyralink";
  long batch = 0;
  bool x12 = false;
};

// Builds the batch as a transmission would (PreviewBatch) and prints it.
void ShowBatch(const ShowBatchOptions& options) {
  RequireInstallation();
  const std::string connection_string =
      options.database.empty() ? ReadingConnectionString() : "Data Source=" + options.database;
  m837Data::InterchangeContext context;
  const X12SegmentDocument& document =
      PreviewBatch(context, connection_string, options.batch, options.user);
  // Written as it is made, in pieces: a large batch's text never exists whole.
  const X12SegmentDocument::Sink print = [](std::string_view piece) {
    std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  };
  if (options.x12) {
    document.WriteX12(print);
  } else {
    document.WriteXml(print);
    std::cout << "\n";
  }
}

}  // namespace

void AddShowBatchCommand(CLI::App& app) {
  auto options = std::make_shared<ShowBatchOptions>();
  auto* command = app.add_subcommand(
      "show-batch",
      "Print a batch's 837 interchange (segment document or X12) without queueing it");
  command->add_option("--database", options->database,
                      "Claims database file (default: the ConnectionString setting)");
  command->add_option("--batch", options->batch, "BatchID of the batch")->required();
  command->add_option("--user", options->user, "Account user name written into the document")
      ->capture_default_str();
  command->add_flag("--x12", options->x12, "Print X12 text instead of the segment document");
  command->callback([options] { ShowBatch(*options); });
}

}  // namespace halcyralink
