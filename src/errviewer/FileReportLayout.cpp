#include "errviewer/FileReportLayout.h"

#include "errviewer/HtmlText.h"
#include "errviewer/ReportAttributes.h"
#include "platform/AutomationError.h"
#include "platform/Utf8.h"

namespace halcyra::errviewer {
namespace {

// Steps of the layout, reported with a rendering error.
enum Step {
  kBannerStep = 1,
  kSummaryStep,
  kFileErrorsStep,
  kInterchangeStep,
  kGroupStep,
  kTransactionStep,
  kDestinationStep,
  kItemsStep,
  kItemDetailsStep,
  kErrorTableStep,
};

constexpr std::size_t kUnwrappedLength = 30;

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) platform::NextCodePoint(text, pos);
  return count;
}

bool HasChildren(const pugi::xml_node& node) {
  return static_cast<bool>(node.first_child());
}

// Attribute names are shown with blanks for underscores.
std::string HeadingText(std::string_view name) {
  std::string text(name);
  for (char& c : text)
    if (c == '_') c = ' ';
  return EscapeHtml(text);
}

std::size_t AttributeCount(const pugi::xml_node& element) {
  std::size_t count = 0;
  for ([[maybe_unused]] pugi::xml_attribute attribute : element.attributes()) ++count;
  return count;
}

// Errors with a code other than "1" make a claim rejected; "1" is information only.
bool ItemHasErrors(const pugi::xml_node& errors) {
  for (pugi::xml_node error : errors.children("Error")) {
    const pugi::xml_attribute code = error.attribute("ErrorCode");
    if (code && std::string_view(code.value()) != "1") return true;
  }
  return false;
}

// One row of the file information table: two label and value pairs.
void InfoRow(std::string& html, const char* label1, std::string_view value1, const char* label2,
             std::string_view value2) {
  auto label = [&html](const char* width, const char* text) {
    html += "<td width=\"";
    html += width;
    html += "\" align=\"right\"><font face=\"Verdana\" size=\"1\"><b>";
    html += text;
    html += "</b></font></td>";
  };
  auto value = [&html](const char* width, std::string_view text) {
    html += "<td width=\"";
    html += width;
    html += "\"><font face=\"Arial\" size=\"2\">" + EscapeHtml(text) + "</font></td>";
  };
  html += "<tr><td width=\"16\"></td>";
  label("147", label1);
  html += "<td width=\"8\"></td>";
  value("205", value1);
  label("141", label2);
  html += "<td width=\"4\"></td>";
  value("83", value2);
  html += "</tr>\r\n";
}

}  // namespace

std::string WrapErrorData(std::string_view value) {
  if (CharacterCount(value) <= kUnwrappedLength) return std::string(value);
  std::string wrapped;
  wrapped.reserve(value.size() + value.size() / 4);
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = value.find(' ', start);
    const std::string_view word = value.substr(
        start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
    const bool spread =
        CharacterCount(word) > kUnwrappedLength && word.find('*') != std::string_view::npos;
    for (char c : word) {
      wrapped += c;
      if (spread && c == '*') wrapped += ' ';
    }
    wrapped += ' ';
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  return wrapped;
}

std::string FileReportLayout::Write(const pugi::xml_node& file_info) {
  html_.clear();
  step_ = kBannerStep;
  Banner(file_info);
  step_ = kSummaryStep;
  if (pugi::xml_node summary = file_info.parent().child("FileSummaryInfo")) Summary(summary);
  step_ = kFileErrorsStep;
  ErrorsOf(file_info, ErrorColumns::kFull);
  for (pugi::xml_node interchange : file_info.children("Interchange")) Interchange(interchange);
  return std::move(html_);
}

void FileReportLayout::Banner(const pugi::xml_node& file_info) {
  if (!file_info)
    platform::RaisePlatformError(platform::kObjectNotSet, kErrViewerSource,
                                 "missing element FileInfo");
  const pugi::xml_attribute title = file_info.attribute("ReportTitle");
  html_ +=
      "<table border=\"0\"><tr><td><img src=\"qvp-halog.gif\"></td><td><b><font "
      "face=\"Verdana\" size=\"5\">Halcyra Health Group LLC</font><br><font face=\"Verdana\" "
      "size=\"2\">";
  html_ += title ? EscapeHtml(title.value())
                 : "Acknowledgement Report for HIPAA Validations &amp; Payer Business Rules";
  html_ += "</font></b></td></tr></table>\r\n";
  html_ +=
      "<table><tr><td colspan=\"2\" width=\"611\" height=\"76\"><table width=\"604\" "
      "border=\"0\">\r\n";
  InfoRow(html_, "File Name:", RequiredAttribute(file_info, "OrigFileName"),
          "Error Count:", IntegerAttribute(file_info, "ErrorCount"));
  InfoRow(html_, "Type:", RequiredAttribute(file_info, "DocumentName"),
          "File Size:", RequiredAttribute(file_info, "FileSize"));
  InfoRow(html_, "File Date:", RequiredAttribute(file_info, "OrigFileDate"),
          "File ID:", IntegerAttribute(file_info, "FileID"));
  InfoRow(html_, "Submitted Date:", RequiredAttribute(file_info, "SubmittedDate"), "", "");
  html_ += "</table></td></tr></table><br>\r\n";
}

void FileReportLayout::Summary(const pugi::xml_node& summary) {
  static constexpr const char* kHeadings[] = {"Claims Rcvd",    "Total Amount", "Rejected",
                                              "Total Rejected", "Accepted",     "Total Accepted"};
  static constexpr const char* kValues[] = {"Claims",        "TotalClaims", "Rejected",
                                            "TotalRejected", "Accepted",    "TotalAccepted"};
  static constexpr const char* kFrame = " style=\"border: 1px solid #808080\"";
  html_ +=
      "<img src=\"filesummaryinfo.jpg\">\r\n<table cellspacing=\"0\" cellpadding=\"2\">\r\n<tr>";
  for (const char* heading : kHeadings) {
    html_ += "<td align=\"center\" background=\"qvp-fsi.gif\"";
    html_ += kFrame;
    html_ += "><font face=\"Verdana\" size=\"1\"><b>";
    html_ += heading;
    html_ += "</b></font></td>";
  }
  html_ += "</tr>\r\n<tr>";
  for (const char* value : kValues) {
    html_ += "<td align=\"center\" background=\"qvp_l.gif\"";
    html_ += kFrame;
    html_ += "><font face=\"Arial\" size=\"1\">" + EscapeHtml(RequiredAttribute(summary, value)) +
             "</font></td>";
  }
  html_ += "</tr>\r\n</table>\r\n";
}

void FileReportLayout::Interchange(const pugi::xml_node& interchange) {
  step_ = kInterchangeStep;
  static constexpr std::pair<const char*, const char*> kHeadings[] = {
      {"100", "&nbsp;Sender Qual/ID"},
      {"105", "Receiver Qual/ID"},
      {"90", "Control Number"},
      {"53", "Date"},
      {"41", "Time"},
      {"34", "Ack."},
      {"40", "Usage"}};
  html_ += "<img src=\"qvp_interchangeinfo.gif\">\r\n<table width=\"600\">\r\n<tr>";
  for (const auto& [width, heading] : kHeadings)
    html_ += std::string("<td class=\"IntTitle\" height=\"13\" width=\"") + width + "\"><b>" +
             heading + "</b></td>";
  auto cell = [this](std::string_view text, bool centred = false) {
    html_ += centred ? "<td class=\"RowText\" height=\"13\" align=\"center\">"
                     : "<td class=\"RowText\" height=\"13\">";
    html_ += text;
    html_ += "</td>";
  };
  html_ += "</tr>\r\n<tr>";
  cell("&nbsp;" + EscapeHtml(RequiredAttribute(interchange, "SenderIDQualifier")) + " / " +
       EscapeHtml(RequiredAttribute(interchange, "SenderID")));
  cell(EscapeHtml(RequiredAttribute(interchange, "ReceiverIDQualifier")) + " / " +
       EscapeHtml(RequiredAttribute(interchange, "ReceiverID")));
  cell(EscapeHtml(RequiredAttribute(interchange, "ControlNumber")));
  cell(EscapeHtml(RequiredAttribute(interchange, "IntDate")));
  cell(EscapeHtml(RequiredAttribute(interchange, "IntTime")), true);
  cell(RequiredAttribute(interchange, "AckRequested") == "0" ? "No" : "Yes", true);
  cell(EscapeHtml(RequiredAttribute(interchange, "UsageIndicator")), true);
  html_ += "</tr>\r\n</table>\r\n";
  ErrorsOf(interchange, ErrorColumns::kFull);
  for (pugi::xml_node group : interchange.children("Group")) Group(group);
}

void FileReportLayout::Group(const pugi::xml_node& group) {
  step_ = kGroupStep;
  static constexpr std::pair<const char*, const char*> kHeadings[] = {
      {"66", "Sender ID"},      {"69", "Receiver ID"},    {"40", "Date"},        {"34", "Time"},
      {"90", "Control Number"}, {"93", "Version Number"}, {"63", "Transactions"}};
  html_ += "<img src=\"qvp_groupinfo.gif\">\r\n<table width=\"538\">\r\n<tr>";
  for (const auto& [width, heading] : kHeadings)
    html_ += std::string("<td class=\"GrpTitle\" height=\"13\" width=\"") + width + "\"><b>" +
             heading + "</b></td>";
  html_ += "</tr>\r\n<tr>";
  auto cell = [this](const char* width, std::string_view text, bool centred = false) {
    html_ += std::string("<td class=\"RowText\" height=\"18\" width=\"") + width + "\"" +
             (centred ? " align=\"center\">" : ">");
    html_ += text;
    html_ += "</td>";
  };
  cell("69", "&nbsp;" + EscapeHtml(RequiredAttribute(group, "SenderID")));
  cell("70", EscapeHtml(RequiredAttribute(group, "ReceiverID")));
  cell("48", EscapeHtml(RequiredAttribute(group, "GrpDate")));
  cell("36", EscapeHtml(RequiredAttribute(group, "GrpTime")));
  cell("89", EscapeHtml(RequiredAttribute(group, "ControlNumber")));
  cell("105", EscapeHtml(RequiredAttribute(group, "GroupVersionNumber")));
  cell("75", IntegerAttribute(group, "TransactionCount"), true);
  html_ += "</tr>\r\n</table>\r\n";
  ErrorsOf(group, ErrorColumns::kFull);
  for (pugi::xml_node transaction : group.children("Transaction")) Transaction(transaction);
}

void FileReportLayout::AttributeRows(const pugi::xml_node& element, const AttributeCells& cells) {
  html_ += "<tr>";
  bool first = true;
  for (pugi::xml_attribute attribute : element.attributes()) {
    html_ += cells.title_cell;
    html_ += "<b>";
    if (first || cells.prefix_every_name) html_ += cells.name_prefix;
    html_ += HeadingText(attribute.name()) + "</b></td>";
    first = false;
  }
  html_ += "</tr>\r\n<tr>";
  first = true;
  for (pugi::xml_attribute attribute : element.attributes()) {
    html_ += cells.value_cell;
    if (first) html_ += cells.first_value_prefix;
    html_ += EscapeHtml(attribute.value()) + "</td>";
    first = false;
  }
  html_ += "</tr>\r\n";
}

void FileReportLayout::Transaction(const pugi::xml_node& transaction) {
  step_ = kTransactionStep;
  html_ += "<img src=\"qvp_Transactioninfo.gif\">\r\n<table height=\"12\">\r\n";
  AttributeRows(transaction,
                {.title_cell = "<td class=\"TranTitle\" height=\"12\">",
                 .name_prefix = "&nbsp;",
                 .prefix_every_name = true,
                 .value_cell = "<td class=\"RowText\" height=\"11\" align=\"center\">"});
  html_ += "</table>\r\n";
  ErrorsOf(transaction, ErrorColumns::kFull);
  for (pugi::xml_node destination : transaction.children("Destination")) Destination(destination);
}

void FileReportLayout::Destination(const pugi::xml_node& destination) {
  step_ = kDestinationStep;
  html_ += "<img src=\"qvp_receiverinfo.gif\">\r\n<table height=\"12\">\r\n";
  AttributeRows(destination,
                {.title_cell = "<td class=\"RecTitle\" height=\"12\">",
                 .name_prefix = "<img src=\"qvp_l1.gif\" width=\"1\" height=\"12\">",
                 .prefix_every_name = true,
                 .value_cell = "<td class=\"RowText\" height=\"11\" align=\"center\">"});
  html_ += "</table>\r\n";
  Items(destination);
}

void FileReportLayout::Items(const pugi::xml_node& destination) {
  step_ = kItemsStep;
  html_ += "<img src=\"qvp_iteminfo.gif\">\r\n<table border=\"0\" width=\"574\" height=\"12\">\r\n";
  for (pugi::xml_node item : destination.children("Item")) Item(item);
  html_ += "</table>\r\n";
}

void FileReportLayout::Item(const pugi::xml_node& item) {
  step_ = kItemsStep;
  const std::string span = std::to_string(AttributeCount(item));
  AttributeRows(item, {.title_cell = "<td class=\"ItemTitle\" height=\"12\">",
                       .name_prefix = "&nbsp;",
                       .prefix_every_name = false,
                       .value_cell = "<td class=\"RowText\" width=\"98\" height=\"11\">",
                       .first_value_prefix = "&nbsp;"});
  const pugi::xml_node errors = RequiredChild(item, "Errors");
  const bool has_errors = ItemHasErrors(errors);
  if (item.child("ItemDetails")) {
    html_ += "<tr><td colspan=\"" + span + "\">";
    ItemDetails(item, has_errors);
    html_ += "</td></tr>\r\n";
  } else if (!has_errors) {
    html_ += "<tr><td colspan=\"" + span + "\">&nbsp;</td></tr>\r\n";
  }
  if (has_errors) {
    html_ += "<tr><td class=\"ErrorText\" colspan=\"" + span + "\">";
    ErrorTable(errors, ErrorColumns::kWithoutReference);
    html_ += "</td></tr>\r\n";
  }
}

void FileReportLayout::ItemDetails(const pugi::xml_node& item, bool item_has_errors) {
  step_ = kItemDetailsStep;
  html_ +=
      "<table border=\"0\" width=\"100%\" style=\"border-left: 1px solid #808080; border-right: "
      "1px solid #808080; border-top: 1px solid #808080; border-bottom: ";
  html_ += item_has_errors ? "0.5px" : "1px";
  html_ += " solid #808080\">\r\n<tr>";
  bool first = true;
  for (pugi::xml_attribute attribute : item.child("ItemDetails").attributes()) {
    html_ += "<td class=\"ItemDetailTitle\" height=\"12\"><b>";
    if (first) html_ += "&nbsp;";
    html_ += HeadingText(attribute.name()) + "</b></td>";
    first = false;
  }
  html_ += "</tr>\r\n";
  for (pugi::xml_node details : item.children("ItemDetails")) {
    step_ = kItemDetailsStep;
    html_ += "<tr>";
    first = true;
    for (pugi::xml_attribute attribute : details.attributes()) {
      html_ += "<td class=\"RowDetailText\" height=\"11\">";
      if (first) html_ += "&nbsp;";
      html_ += EscapeHtml(attribute.value()) + "</td>";
      first = false;
    }
    html_ += "</tr>\r\n";
    const pugi::xml_node errors = details.child("Errors");
    if (HasChildren(errors)) {
      html_ += "<tr><td class=\"ErrorText\" colspan=\"" + std::to_string(AttributeCount(details)) +
               "\">";
      ErrorTable(errors, ErrorColumns::kShort);
      html_ += "</td></tr>\r\n";
    }
  }
  html_ += "</table>\r\n";
  if (!item_has_errors) html_ += "<br>\r\n";
}

void FileReportLayout::ErrorsOf(const pugi::xml_node& owner, ErrorColumns columns) {
  const pugi::xml_node errors = RequiredChild(owner, "Errors");
  if (HasChildren(errors)) ErrorTable(errors, columns);
}

void FileReportLayout::ErrorTable(const pugi::xml_node& errors, ErrorColumns columns) {
  const int outer_step = step_;
  step_ = kErrorTableStep;
  const bool short_table = columns == ErrorColumns::kShort;
  const bool reference = columns == ErrorColumns::kFull;
  html_ +=
      "<table border=\"0\">\r\n<tr><td><img src=\"qvp_error.gif\" width=\"42\" "
      "height=\"12\"></td></tr>\r\n<tr><td><table width=\"574\" height=\"12\">\r\n<tr>";
  auto heading = [this](const char* width, const char* text) {
    html_ += std::string("<td class=\"ErrorTitle\" height=\"12\" width=\"") + width + "\"><b>" +
             text + "</b></td>";
  };
  heading("10%", "Name");
  heading("5%", "Type");
  heading("45%", "Message");
  if (!short_table) {
    heading("20%", "Data");
    heading("5%", "Level");
  }
  if (reference) heading("15%", "Reference");
  html_ += "</tr>\r\n";
  auto cell = [this](const std::string& text, bool centred = false) {
    html_ += centred ? "<td class=\"ErrorText\" height=\"11\" align=\"center\">"
                     : "<td class=\"ErrorText\" height=\"11\">";
    html_ += "&nbsp;" + EscapeHtml(text) + "&nbsp;</td>";
  };
  for (pugi::xml_node error : errors.children("Error")) {
    html_ += "<tr>";
    cell(std::string(RequiredAttribute(error, "Name")));
    cell(std::string(RequiredAttribute(error, "ErrorType")));
    cell(std::string(RequiredAttribute(error, "ErrorMessage")));
    if (!short_table) {
      cell(WrapErrorData(RequiredAttribute(error, "ErrorData")));
      cell(std::string(RequiredAttribute(error, "ErrorLevel")), true);
    }
    if (reference) cell(std::string(RequiredAttribute(error, "ReferenceNumber")));
    html_ += "</tr>\r\n";
  }
  html_ += "</table></td></tr>\r\n</table><br>\r\n";
  step_ = outer_step;
}

}  // namespace halcyra::errviewer
