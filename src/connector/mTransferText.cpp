/*
 * Two pairs of text codings. CleanText replaces '|', a few character references and some two-byte
 * UTF-8 letters with codes that start with '|', and RestoreCleanText turns the codes back.
 * EncodeChunk writes every byte that is not an ASCII letter or digit as "[iN]" with its decimal
 * value, and DecodeChunk reverses this. kAccents serves both directions of the first pair.
 */
#include "connector/mTransferText.h"

#include <array>
#include <cctype>

namespace halcyra::connector::mTransferText {
namespace {

// UTF-8 second bytes (after 0xC3) of the accented letters CleanText codes.
struct Accent {
  unsigned char second;
  char code;
};
constexpr std::array<Accent, 12> kAccents = {{{0x91, 'N'},
                                              {0xA1, 'a'},
                                              {0xA9, 'e'},
                                              {0xAD, 'i'},
                                              {0xB3, 'o'},
                                              {0xBA, 'u'},
                                              {0xB1, 'n'},
                                              {0x81, 'A'},
                                              {0x89, 'E'},
                                              {0x8D, 'I'},
                                              {0x93, 'O'},
                                              {0x9A, 'U'}}};

// substr stops at the end of text, so a prefix that runs past the end compares shorter and gives
// false.
bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

}  // namespace

std::string CleanText(std::string_view Text) {
  std::string out;
  out.reserve(Text.size() + Text.size() / 16);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    // Form feeds are removed and NULs become spaces. RestoreCleanText brings back neither.
    if (c == '\f') continue;
    if (c == '\0') {
      out += ' ';
    } else if (c == '|') {
      // Doubling '|' keeps a literal bar apart from the codes below.
      out += "||";
    } else if (c == '&') {
      // The serializer writes a form feed as a character reference: removed too.
      if (StartsWith(Text, i, "&#12;")) {
        // The loop's ++i skips the fifth character, so all of "&#12;" is consumed.
        i += 4;
      } else if (StartsWith(Text, i, "&amp;")) {
        out += "|Y";
        i += 4;
      } else if (StartsWith(Text, i, "&gt;")) {
        out += "|G";
        i += 3;
      } else if (StartsWith(Text, i, "&lt;")) {
        out += "|L";
        i += 3;
      } else if (StartsWith(Text, i, "&quot;")) {
        out += "|Q";
        i += 5;
      } else if (StartsWith(Text, i, "&#")) {
        // Only "&#" is coded, and the digits after it are copied as they are, so "&#65;" becomes
        // "|#65;".
        out += "|#";
        i += 1;
      } else {
        // A bare '&' is coded as "|Y", which RestoreCleanText writes back as "&amp;".
        out += "|Y";
      }
    } else if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < Text.size()) {
      const auto second = static_cast<unsigned char>(Text[i + 1]);
      bool coded = false;
      for (const Accent& accent : kAccents) {
        if (accent.second == second) {
          out += '|';
          out += accent.code;
          coded = true;
          break;
        }
      }
      if (coded) {
        ++i;
      } else {
        out += c;
      }
    } else {
      out += c;
    }
  }
  return out;
}

std::string RestoreCleanText(std::string_view Text) {
  std::string out;
  out.reserve(Text.size() + Text.size() / 8);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // A '|' as the last character has no code after it and is copied as it is.
    if (Text[i] != '|' || i + 1 >= Text.size()) {
      out += Text[i];
      continue;
    }
    const char code = Text[++i];
    bool known = true;
    switch (code) {
      case '|':
        out += '|';
        break;
      case 'Y':
        out += "&amp;";
        break;
      case 'G':
        out += "&gt;";
        break;
      case 'L':
        out += "&lt;";
        break;
      case 'Q':
        out += "&quot;";
        break;
      case '#':
        out += "&#";
        break;
      default:
        known = false;
        for (const Accent& accent : kAccents) {
          if (accent.code == code) {
            out += static_cast<char>(0xC3);
            out += static_cast<char>(accent.second);
            known = true;
            break;
          }
        }
    }
    // An unknown code keeps its bar, so "|z" stays "|z".
    if (!known) {
      out += '|';
      out += code;
    }
  }
  return out;
}

std::string EncodeChunk(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // Example: "a b\r\n" becomes "a[i32]b[i91]CrLf[i93]", since 91 and 93 are the byte values of
    // '[' and ']'.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += "[i91]CrLf[i93]";
      ++i;
    } else if (c == '\r') {
      out += "[i91]Cr[i93]";
    } else if (c == '\n') {
      out += "[i91]Lf[i93]";
    } else if (c < 0x80 && std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      out += "[i";
      out += std::to_string(c);
      out += ']';
    }
  }
  return out;
}

std::string DecodeChunk(std::string_view encoded) {
  // "[iNN]" back to bytes first, then the line-break markers they spelled.
  std::string bytes;
  bytes.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (StartsWith(encoded, i, "[i")) {
      std::size_t end = encoded.find(']', i);
      // Accepts one to three digits with a value up to 255. "[i]", "[i1234]" and "[i999]" stay as
      // literal text.
      if (end != std::string_view::npos && end > i + 2 && end - i - 2 <= 3) {
        int value = 0;
        bool digits = true;
        for (std::size_t k = i + 2; k < end; ++k) {
          if (!std::isdigit(static_cast<unsigned char>(encoded[k])))
            digits = false;
          else
            value = value * 10 + (encoded[k] - '0');
        }
        if (digits && value < 256) {
          bytes += static_cast<char>(value);
          i = end;
          continue;
        }
      }
    }
    bytes += encoded[i];
  }
  // The first pass turned "[i91]CrLf[i93]" into "[CrLf]", and this pass turns it into CR LF.
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (StartsWith(bytes, i, "[CrLf]")) {
      out += "\r\n";
      i += 5;
    } else if (StartsWith(bytes, i, "[Cr]")) {
      out += '\r';
      i += 3;
    } else if (StartsWith(bytes, i, "[Lf]")) {
      out += '\n';
      i += 3;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

}  // namespace halcyra::connector::mTransferText
