#pragma once

#include <string>
#include <string_view>

// The claim field catalogue: X12 variable names ("v2010BA_NM103") bound to columns
// of the claim query or the line query.
namespace halcyra::mX12Utils {

// The column name of a variable bound to no column.
inline constexpr std::string_view kNoColumn = "@@@";

// Fills the process-wide catalogue (replacing it when filled before).
void LoadFieldCatalogue();
// Number of variables in the catalogue.
std::size_t FieldCatalogueSize();

// The variable's value for the current claim, or for the current line while one is
// built (the variable then ends with "_" and the line number, which is removed
// before the lookup). A failure keeps its number and source and gets
// ". Variable Name: " and the name added to its description.
std::string GetFieldValue(std::string_view VariableName);

}  // namespace halcyra::mX12Utils
