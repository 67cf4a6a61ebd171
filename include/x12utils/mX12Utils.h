#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/Recordset.h"
#include "x12utils/X12Version.h"

namespace halcyra::x12utils::m837Data {
struct InterchangeContext;
}

// The claim field catalogue: X12 variable names ("v2010BA_NM103") bound to columns
// of the claim query or the line query.
namespace halcyra::x12utils::mX12Utils {

// The column name of a variable bound to no column.
inline constexpr std::string_view kNoColumn = "@@@";

// The catalogue's content, numbered in a fixed order. Never changes once made, so
// any number of interchanges may read one catalogue at once.
class FieldCatalogue;

// Fills the process-wide catalogue (replacing it when filled before). An
// interchange already being built keeps the catalogue it started with. Safe from
// any thread.
void LoadFieldCatalogue();
// The catalogue LoadFieldCatalogue filled last, or none; safe from any thread.
std::shared_ptr<const FieldCatalogue> LoadedFieldCatalogue();
// The catalogue an interchange of `Version` reads through, made from `Base` (the
// loaded one): `Base` itself for 4010; for 5010 a new catalogue with the variables
// 5010 binds otherwise. Safe from any thread.
std::shared_ptr<const FieldCatalogue> CatalogueForVersion(
    const std::shared_ptr<const FieldCatalogue>& Base, m837Data::X12Version Version);
// Number of variables in the loaded catalogue.
std::size_t FieldCatalogueSize();

// The column index of every variable of the context's catalogue in `recordset` (-1
// where it has no such column), for the builder to keep while it reads one query's
// rows: a lookup then needs no column name. Names compare without regard to case,
// and the later of two columns with the same name answers, as in Recordset::Field.
std::vector<int> BindFieldCatalogue(const m837Data::InterchangeContext& Context,
                                    const platform::database::Recordset& recordset);

// The variable's value for the context's current claim, or for its current line
// while one is built (the variable then ends with "_" and the line number, which is
// removed before the lookup). A failure keeps its number and source and gets
// ". Variable Name: " and the name added to its description.
std::string GetFieldValue(const m837Data::InterchangeContext& Context,
                          std::string_view VariableName);

}  // namespace halcyra::x12utils::mX12Utils
