// The folder list Folders.qvl from the command line: what the configuration dialog's
// "Integration Settings" page shows and its document editor writes, so a server
// without a display can be set up.
#include <filesystem>
#include <iostream>
#include <optional>

#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "Json.h"
#include "Output.h"
#include "connector/CSettings.h"
#include "connector/DocumentSettingsFile.h"
#include "platform/InstallationLock.h"

namespace halcyralink {

namespace fs = std::filesystem;
using halcyra::connector::DocumentSettingsFile;

namespace {

// The optional fields tell "not given" apart from "given as empty", which clears that folder;
// Changes() tests only whether they are present.
struct FoldersOptions {
  bool refresh = false;
  bool json = false;
  std::string document;
  std::optional<std::string> inbound;
  std::optional<std::string> outbound;
  std::optional<std::string> history;
  std::optional<std::string> file_name;
};

// A folder as the editor stores it: absolute, with a trailing separator; empty
// stays empty (no folder).
std::string StoredFolder(const std::string& folder) {
  // An empty value is returned as it is, so an empty --inbound, --outbound or --history clears the
  // attribute instead of naming the working folder.
  if (folder.empty()) return folder;
  std::string stored = fs::absolute(folder).lexically_normal().string();
  // With the working folder /srv, "in" becomes "/srv/in/" and "./a/../out" becomes "/srv/out/"; a
  // path that already ends in '/' gets no second one.
  if (stored.back() != '/') stored += '/';
  return stored;
}

// A folder attribute shown with what it means when it is empty or missing.
std::string Shown(const pugi::xml_node& document, const char* attribute, const char* when_empty) {
  const std::string folder = document.attribute(attribute).value();
  if (folder.empty()) return when_empty;
  // The error_code form means an unreadable or missing path is shown with "(missing)" and never
  // throws during a listing.
  std::error_code error;
  return fs::is_directory(folder, error) ? folder : folder + " (missing)";
}

void PrintDocument(const pugi::xml_node& document) {
  std::cout << document.attribute("Code").value() << " (ID " << document.attribute("ID").value()
            << "): " << document.attribute("Name").value()
            << (std::string(document.attribute("IsCatalog").value()) == "1" ? ", a catalog" : "")
            << "\n"
            << "  inbound    " << Shown(document, "InputPath", "-") << "\n"
            << "  outbound   " << Shown(document, "OutputPath", "-") << "\n"
            << "  history    " << Shown(document, "HistoryPath", "- (sent files are deleted)")
            << "\n"
            << "  file name  " << document.attribute("RecNameAtt").value() << "\n";
}

// The ID goes through json::Number, so an empty or non-numeric ID is written as null; the other
// attributes stay strings even when empty.
std::string DocumentJson(const pugi::xml_node& document) {
  const auto text = [&document](const char* name, const char* attribute) {
    return json::Text(name, document.attribute(attribute).value());
  };
  return json::Object(
      {text("code", "Code"), json::Number("id", document.attribute("ID").value()),
       text("name", "Name"), text("inbound", "InputPath"), text("outbound", "OutputPath"),
       text("history", "HistoryPath"), text("fileName", "RecNameAtt"),
       json::Boolean("catalog", std::string(document.attribute("IsCatalog").value()) == "1")});
}

// JSON is written once, after the loop, so an empty folder list still prints "[]".
void PrintList(const DocumentSettingsFile& folders, bool as_json) {
  std::vector<std::string> objects;
  for (const pugi::xml_node& document : folders.Documents()) {
    if (as_json)
      objects.push_back(DocumentJson(document));
    else
      PrintDocument(document);
  }
  if (as_json) std::cout << json::Array(objects);
}

// The document to change; the codes there are are named when it is not one of them.
pugi::xml_node FindDocument(const DocumentSettingsFile& folders, const std::string& code) {
  pugi::xml_node document = folders.FindByCode(code);
  if (document) return document;
  std::string codes;
  for (const pugi::xml_node& each : folders.Documents())
    codes += (codes.empty() ? "" : ", ") + std::string(each.attribute("Code").value());
  throw UserError("there is no document " + code + " in the folder list (" +
                  (codes.empty() ? "it is empty" : "its codes: " + codes) +
                  "); `halcyralink folders --refresh` downloads the clearinghouse's list");
}

void SetAttribute(pugi::xml_node document, const char* name, const std::string& value) {
  pugi::xml_attribute attribute = document.attribute(name);
  // The attribute is appended when the document does not have it yet, so setting a folder never
  // fails for a missing attribute.
  if (!attribute) attribute = document.append_attribute(name);
  attribute = value.c_str();
}

bool Changes(const FoldersOptions& options) {
  return options.inbound || options.outbound || options.history || options.file_name;
}

// The lock is taken before Load and held through Save, so another run cannot load the same list
// and overwrite this change. The document is printed as it was saved.
void ChangeDocument(const FoldersOptions& options) {
  // Two runs at once must not lose each other's change.
  halcyra::platform::InstallationLock lock;
  DocumentSettingsFile folders = DocumentSettingsFile::Load();
  pugi::xml_node document = FindDocument(folders, options.document);
  if (options.inbound) SetAttribute(document, "InputPath", StoredFolder(*options.inbound));
  if (options.outbound) SetAttribute(document, "OutputPath", StoredFolder(*options.outbound));
  if (options.history) SetAttribute(document, "HistoryPath", StoredFolder(*options.history));
  if (options.file_name) SetAttribute(document, "RecNameAtt", *options.file_name);
  folders.Save();
  PrintDocument(document);
}

void Folders(const FoldersOptions& options) {
  // The usage check comes first, so nothing is downloaded or reported for a change with no
  // document to apply it to.
  if (options.document.empty() && Changes(options))
    throw CommandExit{kExitBadUsage, "folders: name the document to change with --document CODE"};
  // Only runs that download or change something report what they did; a plain listing stays quiet.
  if (options.refresh || Changes(options)) ReportWhatIsDone();
  if (options.refresh) {
    RequireInstallation();
    halcyra::connector::CSettings settings;
    settings.GetIntDocuments();
    Note("the folder list now holds the clearinghouse's documents");
  }
  // The check follows the refresh, so a first --refresh can supply the list that the check asks
  // for.
  RequireFolderList();
  if (Changes(options)) {
    ChangeDocument(options);
    // A change prints only the changed document, never the whole list.
    return;
  }
  // A listing loads the file without the lock and never saves it.
  const DocumentSettingsFile folders = DocumentSettingsFile::Load();
  if (!options.document.empty())
    PrintDocument(FindDocument(folders, options.document));
  else
    PrintList(folders, options.json);
}

// Empty (no folder), or a folder that exists, as the editor checks it.
CLI::Validator FolderValidator() {
  return CLI::Validator(
      [](const std::string& folder) -> std::string {
        std::error_code error;
        // An empty value is accepted because it means "no folder"; any other value must be an
        // existing directory when the command is parsed.
        if (folder.empty() || fs::is_directory(folder, error)) return {};
        return "the folder " + folder + " does not exist";
      },
      "DIR");
}

CLI::Validator FileNameValidator() {
  return CLI::Validator(
      [](const std::string& rule) -> std::string {
        // Unlike the folders, a file name rule cannot be empty, and it may hold no separator, so
        // received files always land in the inbound folder itself.
        if (rule.empty()) return "the file name rule is empty";
        if (rule.find_first_of("/\\") != std::string::npos)
          return "a file name rule names a file, not a folder: no / or \\";
        return {};
      },
      "RULE");
}

}  // namespace

void AddFoldersCommand(CLI::App& app) {
  // The options are shared with the callback, so the fields the parser fills stay valid after this
  // function returns.
  auto options = std::make_shared<FoldersOptions>();
  auto* command = app.add_subcommand(
      "folders",
      "List the documents of the folder list (Folders.qvl) with their folders, or set a "
      "document's folders and file name rule, as the configuration dialog's \"Integration "
      "Settings\" does");
  command->add_flag("--refresh", options->refresh,
                    "First download the clearinghouse's document list into Folders.qvl (the "
                    "dialog's \"Refresh\"); the folders already set are kept");
  command->add_flag("--json", options->json, "Print a JSON array instead of lines");
  command->add_option("--document", options->document, "The document's code (for example X12)");
  // The check applies only to values that are given; an option left out keeps its optional empty
  // and is not validated.
  command
      ->add_option("--inbound", options->inbound,
                   "Folder the document's received files are saved in (\"\" for none)")
      ->check(FolderValidator());
  command
      ->add_option("--outbound", options->outbound,
                   "Folder whose files are sent as this document (\"\" for none)")
      ->check(FolderValidator());
  command
      ->add_option("--history", options->history,
                   "Folder sent files are moved to (\"\" for none: they are deleted)")
      ->check(FolderValidator());
  command
      ->add_option("--file-name", options->file_name,
                   "Name of received files, with @TransactionID, @InterchangeID, @Date, ... "
                   "(for example @TransactionID_@InterchangeID.TXT)")
      ->check(FileNameValidator());
  command->callback([options] { Folders(*options); });
}

}  // namespace halcyralink
