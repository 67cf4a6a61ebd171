#pragma once

#include <string>
#include <string_view>

// The text transforms applied to interchange files on their way to the clearinghouse,
// with the inverses the receiving side uses. Each inverse gives back exactly what its
// transform was given. Stateless and thread-safe.
namespace halcyra::connector::mTransferText {

// Prepares an envelope's XML text for the file-receipt page. Removes form feeds,
// turns NULs into blanks, and writes the accented capitals and small vowels, the
// character references and "|" itself as two-character codes starting with "|":
//   Ñ |N  á |a  é |e  í |i  ó |o  ú |u  ñ |n  Á |A  É |E  Í |I  Ó |O  Ú |U
//   &amp; |Y  &gt; |G  &lt; |L  &quot; |Q  &# |#  any other & |Y  | ||
// The doubled "|" and the separate codes for &quot; and &# keep the result
// reversible; other non-ASCII characters pass through as they are.
std::string CleanText(std::string_view Text);

// The inverse of CleanText (form feeds stay removed).
std::string RestoreCleanText(std::string_view Text);

// One chunk of a formatted body (Windows-1252 bytes) as it travels: CR LF as
// "[CrLf]", CR as "[Cr]", LF as "[Lf]", then every byte that is not an ASCII letter
// or digit (the brackets of those markers included) as "[i", its decimal code, "]".
std::string EncodeChunk(std::string_view bytes);

// The inverse of EncodeChunk. A literal "[CrLf]", "[Cr]" or "[Lf]" in the original
// text travels exactly like the line break it names, so it comes back as that break.
std::string DecodeChunk(std::string_view encoded);

}  // namespace halcyra::connector::mTransferText
