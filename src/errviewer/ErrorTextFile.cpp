#include "errviewer/ErrorTextFile.h"

#include <string_view>

#include "errviewer/ReportAttributes.h"
#include "platform/Cp1252.h"
#include "platform/PrivateFiles.h"

namespace halcyra::errviewer {
namespace {

constexpr const char* kHeader =
    "FileName\tFileDate\tFileID\tDocumentID\tIntCtrlNumber\tGroupSenderID\tRef/Claim-Number\t"
    "ErrorCode\tName\tErrorMessage\tErrorData\r\n";

constexpr const char* kColumns[] = {
    "FileName",        "FileDate",  "FileID", "DocumentID",   "IntCtrlNumber", "GroupSenderID",
    "ReferenceNumber", "ErrorCode", "Name",   "ErrorMessage", "ErrorData"};

void AppendField(std::string& text, std::string_view value, bool last) {
  for (char c : value) text += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
  text += last ? "\r\n" : "\t";
}

void AppendFlatError(std::string& text, const pugi::xml_node& error) {
  for (const char* column : kColumns) {
    const bool optional = std::string_view(column) == "ErrorCode";
    AppendField(text,
                optional ? OptionalAttribute(error, column) : RequiredAttribute(error, column),
                column == kColumns[std::size(kColumns) - 1]);
  }
}

// The nearest enclosing element of that name.
pugi::xml_node Enclosing(pugi::xml_node node, std::string_view name) {
  for (node = node.parent(); node; node = node.parent())
    if (name == node.name()) return node;
  return {};
}

void AppendReportError(std::string& text, const pugi::xml_node& error,
                       const pugi::xml_node& file_info) {
  auto value = [&error](const char* column, std::string_view fallback) {
    const pugi::xml_attribute own = error.attribute(column);
    return own ? std::string_view(own.value()) : fallback;
  };
  AppendField(text, value("FileName", OptionalAttribute(file_info, "OrigFileName")), false);
  AppendField(text, value("FileDate", OptionalAttribute(file_info, "OrigFileDate")), false);
  AppendField(text, value("FileID", OptionalAttribute(file_info, "FileID")), false);
  AppendField(text, value("DocumentID", ""), false);
  AppendField(
      text,
      value("IntCtrlNumber", OptionalAttribute(Enclosing(error, "Interchange"), "ControlNumber")),
      false);
  AppendField(text,
              value("GroupSenderID", OptionalAttribute(Enclosing(error, "Group"), "SenderID")),
              false);
  for (const char* column : {"ReferenceNumber", "ErrorCode", "Name", "ErrorMessage"})
    AppendField(text, value(column, ""), false);
  AppendField(text, value("ErrorData", ""), true);
}

void AppendReportErrors(std::string& text, const pugi::xml_node& node,
                        const pugi::xml_node& file_info) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    if (std::string_view(child.name()) == "Error") AppendReportError(text, child, file_info);
    AppendReportErrors(text, child, file_info);
  }
}

}  // namespace

std::string ErrorTextFileContent(const pugi::xml_node& report) {
  std::string text = kHeader;
  if (std::string_view(report.name()) == "FileReport")
    AppendReportErrors(text, report, report.child("FileInfo"));
  else
    for (pugi::xml_node error : report.children("Error")) AppendFlatError(text, error);
  return text;
}

void WriteErrorTextFile(const std::string& path, const pugi::xml_node& report) {
  platform::WritePrivateFile(path, platform::EncodeCp1252(ErrorTextFileContent(report)));
}

}  // namespace halcyra::errviewer
