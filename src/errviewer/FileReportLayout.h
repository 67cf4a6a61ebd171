#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace halcyra::errviewer {

// ErrorData as the error tables show it: up to 30 characters unchanged; a longer
// value split at single blanks, a blank put after every "*" of each word longer than
// 30 characters (so segment data wraps at its separators), and the words joined again,
// each followed by one blank.
std::string WrapErrorData(std::string_view value);

// The file report layout for one FileInfo element (mReportHtml::GetFileReport without
// the error wrapping): banner, claim summary, file errors, then every interchange with
// its groups, transactions, receivers, claims and errors.
class FileReportLayout {
 public:
  // Raises the first rendering error; Step() then tells which block failed.
  std::string Write(const pugi::xml_node& file_info);
  int Step() const { return step_; }

 private:
  enum class ErrorColumns { kFull, kWithoutReference, kShort };

  void Banner(const pugi::xml_node& file_info);
  void Summary(const pugi::xml_node& summary);
  void Interchange(const pugi::xml_node& interchange);
  void Group(const pugi::xml_node& group);
  void Transaction(const pugi::xml_node& transaction);
  void Destination(const pugi::xml_node& destination);
  void Items(const pugi::xml_node& destination);
  void Item(const pugi::xml_node& item);
  void ItemDetails(const pugi::xml_node& item, bool item_has_errors);
  // The error table for the Errors element, when it has children.
  void ErrorsOf(const pugi::xml_node& owner, ErrorColumns columns);
  void ErrorTable(const pugi::xml_node& errors, ErrorColumns columns);
  // How the cells of an element shown attribute by attribute begin.
  struct AttributeCells {
    const char* title_cell;
    const char* name_prefix;  // before the first name, or before every name
    bool prefix_every_name;
    const char* value_cell;
    const char* first_value_prefix = "";
  };
  // One heading row and one value row showing every attribute of the element.
  void AttributeRows(const pugi::xml_node& element, const AttributeCells& cells);

  std::string html_;
  int step_ = 0;
};

}  // namespace halcyra::errviewer
