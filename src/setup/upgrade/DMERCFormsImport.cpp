#include "setup/upgrade/DMERCFormsImport.h"

#include <pugixml.hpp>

#include <charconv>
#include <string>

#include "platform/AutomationError.h"
#include "platform/database/Transaction.h"

namespace halcyra::setup::upgrade {
namespace {

constexpr const char* kSource = "DatabaseUpgrade.ImportDMERCForms";

long long WholeNumber(const std::string& text, const char* what, const std::string& form) {
  long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    platform::RaisePlatformError(
        platform::kTypeMismatch, kSource,
        std::string(what) + " \"" + text + "\" of form " + form + " is not a whole number");
  return number;
}

// False when an active form has the code already.
bool ImportForm(platform::database::Connection& connection, const pugi::xml_node& form) {
  const std::string code = form.attribute("code").value();
  const std::string name = form.attribute("name").value();
  platform::database::Transaction transaction(connection);
  {
    auto active = connection.OpenRecordset(
        "SELECT COUNT(*) FROM DMERCForms WHERE Active <> 0 AND Code = ?", {code});
    if (active.Field(0) != "0") return false;
  }
  long long form_id = 1;
  {
    auto last = connection.OpenRecordset("SELECT MAX(FormID) AS LastID FROM DMERCForms");
    if (!last.IsNull("LastID")) form_id = std::stoll(last.Field("LastID")) + 1;
  }
  connection.Execute(
      "INSERT INTO DMERCForms (FormID, [Code], [Name], [Active]) VALUES (?, ?, ?, 1)",
      {form_id, code, name});
  for (const auto& field : form.children("FormField")) {
    const long long field_id =
        WholeNumber(field.child("FieldID").text().get(), "The field identifier", code);
    const long long type =
        WholeNumber(field.child("FieldType").text().get(), "The field type", code);
    connection.Execute(
        "INSERT INTO DMERCFormsFields (FormID, FieldID, [Label], [Code], [Type]) "
        "VALUES (?, ?, ?, ?, ?)",
        {form_id, field_id, std::string(field.child("FieldLabel").text().get()),
         std::string(field.child("FieldCode").text().get()), type});
  }
  transaction.Commit();
  return true;
}

}  // namespace

int ImportDMERCFormsFile(platform::database::Connection& connection,
                         const std::filesystem::path& forms_file) {
  std::error_code missing;
  if (!std::filesystem::is_regular_file(forms_file, missing)) return 0;
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_file(forms_file.c_str());
  if (!parsed)
    throw platform::AutomationError(
        static_cast<std::int32_t>(parsed.status), kSource,
        "The forms file " + forms_file.string() + " could not be read: " + parsed.description());
  int imported = 0;
  for (const auto& selected : document.select_nodes("//DMERCForm"))
    if (ImportForm(connection, selected.node())) ++imported;
  return imported;
}

}  // namespace halcyra::setup::upgrade
