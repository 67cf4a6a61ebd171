#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

// Names of received files, built from a document's name template ("RecNameAtt").
// Values that come from the clearinghouse are made safe first, so a name can never
// reach outside the inbound folder, start an option or hide a control character.
namespace halcyra::connector::received_file_name {

using Clock = std::function<std::chrono::system_clock::time_point()>;

// The placeholders' values for one message, as the server sent them.
struct NameValues {
  std::string transaction_id;
  std::string interchange_id;
  std::string app_rec_id;
  std::string prefix;
  std::string suffix;
  std::string orig_file_name;
  std::string payer_name;
  std::string tax_id;
  std::string npi;
};

// A value fit to stand inside a file name: separators and control characters become
// "_", every ".." becomes "__", a leading "-" becomes "_", and it is cut to at most
// 100 bytes (on a character boundary).
std::string SafePart(std::string_view value);

// Replaces the placeholders, in their fixed order, each occurrence; "now" is read
// afresh for each time placeholder. A report name leaves "@AppRecID" as it is.
std::string Expand(const std::string& name_template, const NameValues& values, bool report_name,
                   const Clock& clock);

// True when the template names the time down to the minute or second ("@Date",
// "@Minute", "@Second"): such a name is built again while it is taken.
bool HasTimePlaceholder(const std::string& name_template);

// The name as it may be created in a folder: one plain name that neither starts with
// "." or "-" nor holds a separator or control character; "" when nothing is left
// or it is longer than a file name may be.
std::string PlainName(std::string name);

// The name with "_n" before its extension: "997_1.TXT" gives "997_1_2.TXT". A name
// that would grow past what a file name may be loses the end of its stem instead.
std::string NumberedName(const std::string& name, int number);

}  // namespace halcyra::connector::received_file_name
