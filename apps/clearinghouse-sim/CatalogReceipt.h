#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace clearinghouse_sim {

// QvlCatalogs.asp: joins the blocks of each catalog (CatalogBlock elements with
// Token, DocID, FileName, Block, BlockTotal, Offset, Length, Size and the block's
// bytes in base64, as the catalog component writes them) in order into the catalog.
// Block 1 starts a token afresh; a block received again is acknowledged and not
// written twice; a block out of order, of an unknown token or of another account's
// token, or whose bytes do not match its Offset and Length, is refused. The catalog
// is complete when its last block arrives and the joined size equals Size.
//
// On disk, under STATE/catalogs/: TOKEN.dat (the joined bytes) and TOKEN.xml (what
// is known of it). Tokens are checked to be UUIDs before they name a file; the
// client's file names are kept as data only. Thread-safe.
class CatalogReceipt {
 public:
  explicit CatalogReceipt(std::string state_folder);

  // The page's reply to a CatalogBlock.
  std::string Block(const std::string& account, const std::string& body);

  // For the test hooks: <Catalogs><Catalog Token Account FileName DocID Size Blocks
  // BlockTotal Complete/>...</Catalogs>, oldest first; and a catalog's bytes.
  std::string ListXml();
  std::optional<std::string> Content(const std::string& token);

 private:
  std::string folder_;
  std::mutex mutex_;
};

}  // namespace clearinghouse_sim
