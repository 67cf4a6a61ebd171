#pragma once

#include <climits>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "x12utils/X12Guide.h"

// The vocabulary guide tables are written in: compact texts for a segment's dictionary
// entry and for the elements a segment use sends, and the shapes that recur in health
// care guides (names, references, dates, amounts, addresses). A mistake in a table's
// text raises std::invalid_argument when the table is built. Free functions: thread-safe.
namespace halcyra::x12utils::guide {

inline constexpr Usage kR = Usage::kRequired;
inline constexpr Usage kS = Usage::kSituational;
inline constexpr int kMany = INT_MAX;

// A dictionary entry: `elements` lists each position's type and lengths ("AN1-35",
// "ID2", "$1-18" for an amount, "N01-9", "R1-15", "DT8", "TM4-8"), a composite as its
// components in brackets ("[AN1-2 ID1-2 ID1]"); `notes` the syntax notes ("P0809 C1110").
SegmentSpec Spec(std::string id, std::string_view elements, std::string_view notes = "");

// A segment use: `elements` lists what it sends, each as position, ".component" for a
// component, R or S, and "=" with comma-separated codes: "!1R=IL 2R=1,2 3R 5R 5.1R".
// "!" marks the key element. A composite's own usage is its entry without component.
SegmentUse Seg(std::string id, std::string name, Usage usage, int max_use,
               std::string_view elements);

Loop MakeLoop(std::string id, std::string name, Usage usage, int max_repeat,
              std::vector<Item> items);

// A condition on an element of the nearest enclosing loop `loop`'s first segment
// `segment` (loop "" for the segment being checked); component 0 reads any component
// of a composite. `codes` comma-separated.
Condition When(std::string loop, std::string segment, int element, int component,
               std::string_view codes, std::string says);

// The same item, required when `condition` holds.
SegmentUse RequiredWhen(SegmentUse use, Condition condition);
Loop RequiredWhen(Loop loop, Condition condition);
// The segment use with its element (component) required when `condition` holds.
SegmentUse RequiredWhen(SegmentUse use, int element, int component, Condition condition);

// Recurring shapes. `entities` and `codes` are comma-separated code lists.
SegmentUse Name(std::string name, Usage usage, std::string_view entities,
                std::string_view elements);
SegmentUse MoreName(std::string name);
SegmentUse Address(std::string name, Usage usage);
SegmentUse City(std::string name, Usage usage, std::string_view elements = "1R 2R 3R 4S");
SegmentUse Ref(std::string name, Usage usage, int max_use, std::string_view codes);
SegmentUse Date(std::string name, Usage usage, int max_use, std::string_view qualifiers,
                std::string_view formats = "D8");
SegmentUse Amount(std::string name, std::string_view qualifier);
SegmentUse Contact(std::string name, Usage usage, int max_use, std::string_view first_codes,
                   std::string_view other_codes);
// A condition category's CRC: its indicator and up to five codes of `codes`.
SegmentUse ConditionCodes(std::string name, int max_use, std::string_view categories,
                          std::string_view codes, std::string_view indicators = "N,Y");
// An other payer's provider (2330 loops): its name and identifiers.
Loop OtherPayerProvider(std::string id, std::string name, int max_repeat, std::string_view entities,
                        std::string_view types, std::string_view codes, int max_refs = 3);
// The interchange envelope around `transaction_set`: ISA with `isa11_12` for the uses
// of ISA11 and ISA12, GS with `functional_group` in GS01 and `version` in GS08, GE and IEA.
Loop Interchange(std::string_view isa11_12, std::string_view version, Loop transaction_set,
                 std::string_view functional_group = "HC");
// "the subscriber is the patient": the 2000B HL04 says no patient level follows.
Condition SubscriberIsPatient();
// "5R=AA,OA": an element use with its codes.
std::string Coded(std::string_view element, std::string_view codes);

// Texts for dictionary entries: words joined, a part repeated.
std::string Join(std::initializer_list<std::string_view> parts);
std::string Repeat(std::string_view part, int times);

// The X12 004010 dictionary entries of the segments health care guides use.
Dictionary Dictionary004010();
// The entries of the segments that hold a procedure (SV1, SV5, SVD), with `procedure`
// the version's C003 composite.
std::vector<SegmentSpec> ProcedureSegments(std::string_view procedure);
// The same for X12 005010: the 004010 entries with the ones 005010 changed.
Dictionary Dictionary005010();

}  // namespace halcyra::x12utils::guide
