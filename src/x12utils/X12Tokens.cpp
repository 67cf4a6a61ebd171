#include "x12utils/X12Tokens.h"

#include "x12utils/X12Characters.h"

namespace halcyra::x12utils {

X12Tokenizer::X12Tokenizer(X12Delimiters delimiters) : delimiters_(delimiters) {
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    std::uint8_t byte_class = kOtherByte;
    if (c >= '0' && c <= '9')
      byte_class = kDigitByte;
    else if (c == '.')
      byte_class = kDotByte;
    else if (c == '-')
      byte_class = kMinusByte;
    else if (c == ' ')
      byte_class = kSpaceByte;
    else if (!IsX12ValueCharacter(byte))
      byte_class = kForeignByte;
    classes_[byte] = byte_class;
  }
  // The delimiters this system writes are characters of the basic set like any other
  // where an interchange delimits with others.
  for (const char c : {'*', ':', '~'}) classes_[static_cast<unsigned char>(c)] = kOtherByte;
  // No 837 element repeats: the repetition separator stands only in ISA11.
  if (delimiters.repetition != 0)
    classes_[static_cast<unsigned char>(delimiters.repetition)] = kOtherByte;
  classes_[static_cast<unsigned char>(delimiters.component)] = kComponentByte;
  classes_[static_cast<unsigned char>(delimiters.element)] = kBreak;
  classes_[static_cast<unsigned char>(delimiters.terminator)] = kBreak;
}

}  // namespace halcyra::x12utils
