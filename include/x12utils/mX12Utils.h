#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/database/Recordset.h"

// The claim field catalogue: X12 variable names ("v2010BA_NM103") bound to columns
// of the claim query or the line query.
namespace halcyra::x12utils::mX12Utils {

// The column name of a variable bound to no column.
inline constexpr std::string_view kNoColumn = "@@@";

// Fills the process-wide catalogue (replacing it when filled before).
void LoadFieldCatalogue();
// Number of variables in the catalogue.
std::size_t FieldCatalogueSize();

// The column index of every catalogue variable in `recordset` (-1 where it has no
// such column), for the builder to keep while it reads one query's rows: a lookup
// then needs no column name. Names compare without regard to case, and the later of
// two columns with the same name answers, as in Recordset::Field.
std::vector<int> BindFieldCatalogue(const platform::database::Recordset& recordset);

// The variable's value for the current claim, or for the current line while one is
// built (the variable then ends with "_" and the line number, which is removed
// before the lookup). A failure keeps its number and source and gets
// ". Variable Name: " and the name added to its description.
std::string GetFieldValue(std::string_view VariableName);

}  // namespace halcyra::x12utils::mX12Utils
