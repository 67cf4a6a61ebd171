/*
 * Holds a message envelope — header fields, named properties, a body of text segments, and copies
 * of ReportData and Errors XML — and converts it to and from XML with pugixml. Every load resets
 * first, so a rejected input leaves an empty envelope. EnvelopeXML writes the element names that
 * LoadNode reads. SaveBody joins the segments with the body's row delimiter, encodes them as
 * Windows-1252 and writes them under a plain file name in a folder. The error count comes from a
 * Count attribute or from counting Error elements.
 */
#include "connector/envelope/QvlEnvelope.h"

#include <sstream>
#include <string_view>

#include "platform/AutomationError.h"
#include "platform/Cp1252.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace halcyra::connector::envelope {
namespace {

// One name in one folder: no separator of either system, not "." or "..".
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 3 keeps the NUL byte in the set; a plain literal would end before it.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Parses without end-of-line normalisation, so CR characters in values survive.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_eol;

// A missing attribute, or a missing node, gives an empty string.
std::string Attribute(const pugi::xml_node& node, const char* name) {
  return node.attribute(name).as_string();
}

}  // namespace

QvlSegment& QvlSegments::Item(long Index) {
  // Indexes start at 1: Index 1 maps to items_[0], and anything outside 1..Count raises.
  if (Index < 1 || Index > Count())
    platform::RaisePlatformError(platform::kSubscriptOutOfRange, "QvlEnvelope.Segments");
  return items_[static_cast<std::size_t>(Index - 1)];
}

const QvlSegment& QvlSegments::Item(long Index) const {
  return const_cast<QvlSegments*>(this)->Item(Index);
}

// The key is ignored; segments are appended in order.
QvlSegment& QvlEnvelopeBody::AddSegment(const std::string& /*Key*/) {
  return segments_.items_.emplace_back();
}

// Codes 2 and 6 give CRLF, 4 gives CR and 5 gives LF; any other value is used as it stands. Unlike
// CatalogRowFilter::Delimiter, an empty code stays empty, so SaveBody then joins with nothing.
std::string QvlEnvelopeBody::Delimiter() const {
  if (row_delimiter_ == "2" || row_delimiter_ == "6") return "\r\n";
  if (row_delimiter_ == "4") return "\r";
  if (row_delimiter_ == "5") return "\n";
  return row_delimiter_;
}

void QvlEnvelopeBody::Clear() {
  file_name_.clear();
  size_.clear();
  row_delimiter_.clear();
  segments_.items_.clear();
}

QvlEnvelope::QvlEnvelope() {
  Reset();
}

// Rebuilds data_ with empty ReportData and Errors elements, so report_data_ and errors_ always
// point into the current data_.
void QvlEnvelope::Reset() {
  header_ = QvlEnvelopeHeader();
  body_.Clear();
  properties_.clear();
  data_.reset();
  auto root = data_.append_child("Envelope");
  report_data_ = root.append_child("ReportData");
  errors_ = root.append_child("Errors");
}

bool QvlEnvelope::LoadXML(const std::string& Text) {
  pugi::xml_document document;
  if (!document.load_buffer(Text.data(), Text.size(), kParseOptions, pugi::encoding_utf8)) {
    Reset();
    return false;
  }
  return LoadNode(document.document_element());
}

bool QvlEnvelope::LoadNode(const pugi::xml_node& Value) {
  pugi::xml_node root = Value;
  // A whole document is accepted, in which case its first element is used.
  if (root.type() == pugi::node_document)
    root = root.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
  // Resets before checking the name, so a rejected node also clears the envelope.
  Reset();
  if (root.type() != pugi::node_element || std::string_view(root.name()) != "Envelope")
    return false;

  pugi::xml_node header = root.child("Header");
  // A missing Header leaves all four fields empty.
  header_.SetMsgDocID(Attribute(header, "MsgDocID"));
  header_.SetMsgDateTime(Attribute(header, "MsgDateTime"));
  header_.SetMsgUserName(Attribute(header, "MsgUserName"));
  header_.SetMsgControlNumber(Attribute(header, "MsgControlNumber"));

  // Duplicate names are merged without regard to case, and the later value wins.
  for (pugi::xml_node property : root.child("Properties").children("Property"))
    SetProperty(Attribute(property, "Name"), Attribute(property, "Value"));

  pugi::xml_node body = root.child("Body");
  body_.SetBodyFileName(Attribute(body, "FileName"));
  body_.SetBodySize(Attribute(body, "Size"));
  body_.SetBodyRowDelimiter(Attribute(body, "RowDelimiter"));
  for (pugi::xml_node segment : body.children("Segment"))
    body_.AddSegment().SetSegmentText(Attribute(segment, "Text"));

  // Deep copies, so the source document may be freed afterwards.
  for (pugi::xml_node child : root.child("ReportData").children()) report_data_.append_copy(child);
  pugi::xml_node errors = root.child("Errors");
  // Attributes are copied too, so a Count attribute carries over to ErrorCount.
  for (pugi::xml_attribute attribute : errors.attributes()) errors_.append_copy(attribute);
  for (pugi::xml_node child : errors.children()) errors_.append_copy(child);
  return true;
}

std::string QvlEnvelope::EnvelopeXML() const {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("Envelope");

  pugi::xml_node header = root.append_child("Header");
  header.append_attribute("MsgDocID") = header_.MsgDocID().c_str();
  header.append_attribute("MsgDateTime") = header_.MsgDateTime().c_str();
  header.append_attribute("MsgUserName") = header_.MsgUserName().c_str();
  header.append_attribute("MsgControlNumber") = header_.MsgControlNumber().c_str();

  pugi::xml_node properties = root.append_child("Properties");
  // Properties are written in the order they were first set.
  for (const auto& [name, value] : properties_) {
    pugi::xml_node property = properties.append_child("Property");
    property.append_attribute("Name") = name.c_str();
    property.append_attribute("Value") = value.c_str();
  }

  pugi::xml_node body = root.append_child("Body");
  body.append_attribute("FileName") = body_.BodyFileName().c_str();
  body.append_attribute("Size") = body_.BodySize().c_str();
  body.append_attribute("RowDelimiter") = body_.BodyRowDelimiter().c_str();
  for (long i = 1; i <= body_.Segments().Count(); ++i)
    body.append_child("Segment").append_attribute("Text") =
        body_.Segments().Item(i).SegmentText().c_str();

  root.append_copy(report_data_);
  root.append_copy(errors_);

  std::ostringstream out;
  // Raw format adds no indentation, so text values come out unchanged; no XML declaration is
  // written.
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

void QvlEnvelope::SetProperty(const std::string& Name, const std::string& Value) {
  // The first match is updated and keeps its original spelling.
  for (auto& [name, value] : properties_) {
    if (platform::EqualsIgnoreCase(name, Name)) {
      value = Value;
      return;
    }
  }
  properties_.emplace_back(Name, Value);
}

// An unknown name gives an empty string, the same as an empty value.
std::string QvlEnvelope::GetProperty(const std::string& Name) const {
  for (const auto& [name, value] : properties_)
    if (platform::EqualsIgnoreCase(name, Name)) return value;
  return {};
}

std::string QvlEnvelope::SaveBody(const std::string& Path, const std::string& FileName,
                                  bool Overwrite) {
  // Names may come from the server: only a plain name inside Path is written.
  if (!IsPlainFileName(FileName))
    throw platform::AutomationError(platform::kBadFileName, "QvlEnvelope.SaveBody",
                                    std::string(platform::kBadFileName.text) + ": \"" + FileName +
                                        "\" is not a plain file name");
  std::string full_path = Path;
  // Example: "dir" and "x.txt" give "dir/x.txt"; an empty Path gives the bare name, which is
  // relative to the working folder.
  if (!full_path.empty() && full_path.back() != '/') full_path += '/';
  full_path += FileName;
  if (!Overwrite && platform::FileExists(full_path))
    platform::RaisePlatformError(platform::kFileAlreadyExists, "QvlEnvelope.SaveBody", full_path);
  const std::string delimiter = body_.Delimiter();
  std::string text;
  // Every segment is followed by the delimiter, including the last: "a" and "b" with CRLF give
  // "a\r\nb\r\n".
  for (long i = 1; i <= body_.Segments().Count(); ++i) {
    text += body_.Segments().Item(i).SegmentText();
    text += delimiter;
  }
  try {
    // A link planted under that name must not redirect the write outside Path.
    platform::WriteFileBytes(full_path, platform::EncodeCp1252(text),
                             platform::SymlinkPolicy::kNoFollow);
  } catch (platform::AutomationError& error) {
    // Rethrows with SaveBody added to the error's source.
    throw error.AppendSource("SaveBody");
  }
  return full_path;
}

long QvlEnvelope::ErrorCount() const {
  // A Count attribute wins whenever it is present, even when it is 0.
  pugi::xml_attribute count = errors_.attribute("Count");
  if (count) return count.as_int();
  long total = 0;
  // Counts the direct Error children of Errors plus every Error element at any depth under
  // ReportData, e.g. 2 + 3 = 5.
  for (pugi::xml_node error = errors_.child("Error"); error; error = error.next_sibling("Error"))
    ++total;
  total += static_cast<long>(report_data_.select_nodes(".//Error").size());
  return total;
}

void QvlEnvelope::SetErrorCount(long count) {
  pugi::xml_attribute attribute = errors_.attribute("Count");
  // A new Count is placed as the first attribute of Errors.
  if (!attribute) attribute = errors_.prepend_attribute("Count");
  attribute = static_cast<long long>(count);
}

}  // namespace halcyra::connector::envelope

HALCYRA_COMPONENT_LIBRARY(
    halcyra::platform::RegisterLibraryClass<halcyra::connector::envelope::QvlEnvelope>();)
