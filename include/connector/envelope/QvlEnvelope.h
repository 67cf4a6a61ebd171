#pragma once

#include <pugixml.hpp>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/ComponentRegistry.h"

namespace halcyra::connector::envelope {

// One interchange file, or one part of it, wrapped for transport to and from the
// clearinghouse: header, body of segments, named properties, and the server's
// report data and errors.
//
// XML layout (EnvelopeXML writes it, LoadXML and LoadNode read it):
//
//   <Envelope>
//     <Header MsgDocID="0" MsgDateTime="20260105 14:03:00" MsgUserName="..."
//             MsgControlNumber="..."/>
//     <Properties>
//       <Property Name="PartNumber" Value="1"/>            one per property, in order
//     </Properties>
//     <Body FileName="claims.txt" Size="1234" RowDelimiter="2">
//       <Segment Text="ISA*00*..."/>                         one per segment, in order
//     </Body>
//     <ReportData>FileReport or FileInfo element</ReportData>
//     <Errors Count="2">                                     Count is optional
//       <Error ErrorCode="0" Name="..." ErrorMessage="..." DataElement="..."
//              ErrorData="..." ErrorLevel="1" FileName="..." FileDate="..."/>
//     </Errors>
//   </Envelope>
//
// Every text value is an attribute, so the serializer escapes line breaks, tabs and
// other control characters (&#13; ...) and a segment that contains its own
// delimiter comes back unchanged. All elements but the root are optional when
// loading; missing ones read as empty.
class QvlSegment {
 public:
  const std::string& SegmentText() const { return text_; }
  void SetSegmentText(const std::string& text) { text_ = text; }

 private:
  std::string text_;
};

// The body's segments, counted from 1.
class QvlSegments {
 public:
  // Raises error 9 "Subscript out of range" outside 1..Count.
  QvlSegment& Item(long Index);
  const QvlSegment& Item(long Index) const;
  long Count() const { return static_cast<long>(items_.size()); }

 private:
  friend class QvlEnvelopeBody;
  std::deque<QvlSegment> items_;  // a deque keeps handed-out references valid
};

class QvlEnvelopeHeader {
 public:
  // Decimal text of the document identifier.
  const std::string& MsgDocID() const { return doc_id_; }
  void SetMsgDocID(const std::string& value) { doc_id_ = value; }
  // "yyyymmdd HH:MM:SS" when sending; a received notification has date and time
  // separated by one blank.
  const std::string& MsgDateTime() const { return date_time_; }
  void SetMsgDateTime(const std::string& value) { date_time_ = value; }
  const std::string& MsgUserName() const { return user_name_; }
  void SetMsgUserName(const std::string& value) { user_name_ = value; }
  const std::string& MsgControlNumber() const { return control_number_; }
  void SetMsgControlNumber(const std::string& value) { control_number_ = value; }

 private:
  std::string doc_id_;
  std::string date_time_;
  std::string user_name_;
  std::string control_number_;
};

class QvlEnvelopeBody {
 public:
  const std::string& BodyFileName() const { return file_name_; }
  void SetBodyFileName(const std::string& value) { file_name_ = value; }
  const std::string& BodySize() const { return size_; }
  void SetBodySize(const std::string& value) { size_ = value; }
  // "2" or "6" CR LF, "4" CR, "5" LF; any other text is the delimiter itself.
  const std::string& BodyRowDelimiter() const { return row_delimiter_; }
  void SetBodyRowDelimiter(const std::string& value) { row_delimiter_ = value; }

  QvlSegments& Segments() { return segments_; }
  const QvlSegments& Segments() const { return segments_; }
  // Appends an empty segment. Segments have no keys here; Key is accepted and unused.
  QvlSegment& AddSegment(const std::string& Key = {});

  // The delimiter that BodyRowDelimiter stands for.
  std::string Delimiter() const;

 private:
  friend class QvlEnvelope;
  void Clear();

  std::string file_name_;
  std::string size_;
  std::string row_delimiter_;
  QvlSegments segments_;
};

class QvlEnvelope : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "QvlEnvelope";

  QvlEnvelope();

  // Loads an envelope from the XML text of an Envelope element. False (with the
  // envelope left empty) when the text is not XML or its root is not Envelope.
  bool LoadXML(const std::string& Text);
  // The same from an Envelope element, or a document whose root is one.
  bool LoadNode(const pugi::xml_node& Value);
  // The whole envelope as XML text, without declaration or indentation.
  std::string EnvelopeXML() const;

  QvlEnvelopeHeader& Header() { return header_; }
  const QvlEnvelopeHeader& Header() const { return header_; }
  QvlEnvelopeBody& Body() { return body_; }
  const QvlEnvelopeBody& Body() const { return body_; }

  // Property names compare without regard to case; a property set twice keeps its
  // first place and takes the new value.
  void SetProperty(const std::string& Name, const std::string& Value);
  // Empty when the property is absent.
  std::string GetProperty(const std::string& Name) const;
  const std::vector<std::pair<std::string, std::string>>& Properties() const { return properties_; }

  // Writes the segments to Path & FileName, each followed by the body's row
  // delimiter, as single-byte text. Raises error 58 "File already exists" when the
  // file exists and Overwrite is false. FileName must be one plain name (no "/",
  // "\\", "." or ".."; error 52 "Bad file name or number" otherwise), and a
  // symbolic link under that name is not followed, so nothing is written outside
  // Path. Returns the full path written.
  std::string SaveBody(const std::string& Path, const std::string& FileName, bool Overwrite);

  // Element under which a FileReport or FileInfo travels. Writable: a sender appends
  // the report to it.
  pugi::xml_node ReportData() const { return report_data_; }
  // Element whose Error children are the reported errors. Writable like ReportData.
  pugi::xml_node ErrorsNode() const { return errors_; }
  // The Count attribute of the errors when present, else the number of Error
  // elements under ErrorsNode and ReportData.
  long ErrorCount() const;
  void SetErrorCount(long count);
  // A notification's data: the report data element (callers search it for
  // "//FileReport").
  pugi::xml_node NotifData() const { return report_data_; }

 private:
  void Reset();

  QvlEnvelopeHeader header_;
  QvlEnvelopeBody body_;
  std::vector<std::pair<std::string, std::string>> properties_;
  pugi::xml_document data_;  // holds ReportData and Errors
  pugi::xml_node report_data_;
  pugi::xml_node errors_;
};

}  // namespace halcyra::connector::envelope
