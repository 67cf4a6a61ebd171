#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "x12utils/X12Validator.h"

// Collects the problems of one interchange. A problem is placed at the segment being
// checked (its loop and the claim it belongs to) unless placed explicitly. Belongs to
// one check of one interchange; not thread-safe.
namespace halcyra::x12utils {

class ProblemLog {
 public:
  explicit ProblemLog(std::vector<X12Problem>& problems) : problems_(problems) {}

  // The segment now checked, and where it stands.
  void At(std::string_view id, std::size_t number) {
    id_.assign(id);
    number_ = number;
  }
  void InLoop(std::string_view loop) { loop_ = loop; }
  void ForClaim(std::string claim) { claim_ = std::move(claim); }
  const std::string& Claim() const { return claim_; }
  std::string_view Loop() const { return loop_; }
  std::size_t Number() const { return number_; }

  // A problem of the segment now checked; `element` is "CLM02", "SV107-1" or "".
  void Add(std::string element, std::string what) {
    problems_.push_back(
        {claim_, std::string(loop_), Label(id_, number_), std::move(element), std::move(what)});
  }
  // A problem of another segment of the current claim: `segment` as Label makes it, or
  // a bare ID for a segment that is not there.
  void AddAt(std::string_view loop, std::string segment, std::string element, std::string what) {
    problems_.push_back(
        {claim_, std::string(loop), std::move(segment), std::move(element), std::move(what)});
  }

  std::size_t Count() const { return problems_.size(); }
  X12Problem& Problem(std::size_t index) { return problems_[index]; }

  // "CLM (23)".
  static std::string Label(std::string_view id, std::size_t number) {
    return std::string(id) + " (" + std::to_string(number) + ")";
  }
  // "CLM02", "SV107-1".
  static std::string ElementName(std::string_view id, int element, int component = 0) {
    std::string name(id);
    if (element < 10) name += '0';
    name += std::to_string(element);
    if (component > 0) name += "-" + std::to_string(component);
    return name;
  }

 private:
  std::vector<X12Problem>& problems_;
  std::string id_;  // short: kept in place, no allocation
  std::size_t number_ = 0;
  std::string_view loop_ = "ISA";
  std::string claim_;
};

}  // namespace halcyra::x12utils
