#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace halcyra::sync::acknowledgement {

// An acknowledgement that is not a well-formed instance of its guide. what() is one
// line saying why; nothing of such a body may be applied.
class Malformed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One X12 segment split into its elements; element 0 is the segment ID.
struct Segment {
  std::vector<std::string> elements;

  const std::string& Id() const { return elements.front(); }
  // The element at `index`, "" when the segment is shorter.
  const std::string& operator[](std::size_t index) const;
};

// The segments of one interchange with the separators its ISA declares (the element
// separator is the ISA's fourth character, the component separator its last).
struct Segments {
  std::vector<Segment> items;
  char component = ':';
};

// Splits segment texts (ISA first, no terminators). Raises Malformed when the first
// is no ISA of full length. Pure; thread-safe.
Segments Split(const std::vector<std::string>& texts);

// The components of a composite element ("A7:21:IL").
std::vector<std::string> Components(const std::string& element, char separator);

// Walks the segments in order, refusing what a reader does not expect. Borrows the
// segments, which must outlive it; one reader, one thread.
class SegmentCursor {
 public:
  explicit SegmentCursor(const Segments& segments) : segments_(segments) {}

  bool AtEnd() const { return next_ >= segments_.items.size(); }
  // The next segment's ID, "" at the end.
  std::string PeekId() const;
  // The next segment, which must have this ID; raises Malformed otherwise.
  const Segment& Take(const std::string& id);
  // The next segment, whatever it is; raises Malformed at the end.
  const Segment& TakeAny();
  // The number of segments taken so far.
  std::size_t Taken() const { return next_; }

 private:
  const Segments& segments_;
  std::size_t next_ = 0;
};

// Checks the ST..SE frame: SE01 counts the segments from ST (taken at `st_index`,
// counted from 0) to SE inclusive, SE02 repeats ST02; then GE and IEA.
void CheckTrailers(SegmentCursor& cursor, const Segment& st, std::size_t st_index);

// The words for a code from a table of them; `unknown` and the code when the table
// has none ("status code 999").
std::string CodeText(const std::map<std::string, std::string>& table, const std::string& code,
                     const std::string& unknown);

// A whole number of the element; raises Malformed with `what` when it is none.
long CountOf(const std::string& element, const std::string& what);

}  // namespace halcyra::sync::acknowledgement
