/*
 * Turns a name template and one message's values into a file name. SafePart cleans each value
 * before it replaces its placeholder, and time placeholders take the clock's local time. PlainName
 * then checks the result as one creatable name, and NumberedName makes a variant of it, keeping
 * every name within 255 bytes.
 */
#include "connector/ReceivedFileName.h"

#include <cstdio>
#include <ctime>

namespace halcyra::connector::received_file_name {
namespace {

constexpr std::size_t kMaxPartBytes = 100;
constexpr std::size_t kMaxNameBytes = 255;

bool IsUnsafeByte(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '/' || c == '\\';
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so the new text is never scanned again: "...."
  // gives "__.." and then "____".
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Cuts UTF-8 text to at most `bytes`, never inside a character.
void CutUtf8(std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

std::tm LocalTime(const Clock& clock) {
  const std::time_t now =
      std::chrono::system_clock::to_time_t(clock ? clock() : std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string Format(const Clock& clock, const char* format) {
  const std::tm local = LocalTime(clock);
  // 32 bytes hold the longest format used here, "%Y%m%d%H%M%S", which gives 14 characters and the
  // terminator.
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

}  // namespace

std::string SafePart(std::string_view value) {
  std::string safe(value);
  for (char& c : safe)
    if (IsUnsafeByte(static_cast<unsigned char>(c))) c = '_';
  // Separators become "_" before this step, so "../x" ends up as "___x".
  ReplaceAll(safe, "..", "__");
  // Only a leading "-" is changed here; a leading "." is left for PlainName.
  if (!safe.empty() && safe.front() == '-') safe.front() = '_';
  CutUtf8(safe, kMaxPartBytes);
  return safe;
}

std::string Expand(const std::string& name_template, const NameValues& values, bool report_name,
                   const Clock& clock) {
  std::string name = name_template;
  auto put = [&](std::string_view placeholder, const std::string& value) {
    ReplaceAll(name, placeholder, value);
  };
  auto put_time = [&](std::string_view placeholder, const char* format) {
    // The clock is read only when the placeholder is in the name.
    if (name.find(placeholder) != std::string::npos) put(placeholder, Format(clock, format));
  };
  put("@TransactionID", SafePart(values.transaction_id));
  put("@InterchangeID", SafePart(values.interchange_id));
  // For a report name the text "@AppRecID" stays literally in the name.
  if (!report_name) put("@AppRecID", SafePart(values.app_rec_id));
  put("@Prefix", SafePart(values.prefix));
  put("@Suffix", SafePart(values.suffix));
  put("@OrigFileName",
      SafePart(values.orig_file_name.empty() ? values.app_rec_id : values.orig_file_name));
  put("@PayerName", SafePart(values.payer_name));
  put("@TaxID", SafePart(values.tax_id));
  put("@Npi", SafePart(values.npi));
  put_time("@Date", "%Y%m%d%H%M%S");
  put_time("@Year2", "%y");
  put_time("@Year4", "%Y");
  put_time("@Month", "%m");
  put_time("@Day", "%d");
  if (name.find("@JulianDay") != std::string::npos) {
    char day[16];
    // tm_yday counts from 0, so the second of February (tm_yday 32) gives "033".
    std::snprintf(day, sizeof day, "%03d", LocalTime(clock).tm_yday + 1);
    put("@JulianDay", day);
  }
  put_time("@Hour", "%H");
  put_time("@Minute", "%M");
  put_time("@Second", "%S");
  return name;
}

bool HasTimePlaceholder(const std::string& name_template) {
  // "@Hour" or a date alone does not count; "@Date" does, because it goes down to the second.
  for (const char* placeholder : {"@Date", "@Second", "@Minute"})
    if (name_template.find(placeholder) != std::string::npos) return true;
  return false;
}

std::string PlainName(std::string name) {
  for (char& c : name)
    if (IsUnsafeByte(static_cast<unsigned char>(c))) c = '_';
  // Hidden names are the receiver's own temporaries; "-" would read as an option.
  if (!name.empty() && (name.front() == '.' || name.front() == '-')) name.front() = '_';
  if (name.empty() || name.size() > kMaxNameBytes) return {};
  return name;
}

std::string NumberedName(const std::string& name, int number) {
  const std::string tag = "_" + std::to_string(number);
  std::size_t dot = name.rfind('.');
  // A name with no dot, or only a leading dot, is treated as all stem. So is one whose extension
  // plus tag would reach 255 bytes. For example, "997_1.TXT" with 2 gives dot 5 and "997_1_2.TXT".
  if (dot == std::string::npos || dot == 0 || name.size() - dot + tag.size() >= kMaxNameBytes)
    dot = name.size();
  // A longer form could never be created, nor found free: the stem gives way.
  std::string stem = name.substr(0, dot);
  // The stem gets what is left after the tag and the extension, so the result never passes 255
  // bytes.
  CutUtf8(stem, kMaxNameBytes - tag.size() - (name.size() - dot));
  return stem + tag + name.substr(dot);
}

}  // namespace halcyra::connector::received_file_name
