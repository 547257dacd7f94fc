#ifndef VYNTextEscape_H
#define VYNTextEscape_H

#include <cstddef>
#include <string>
#include <string_view>

/// Text made fit for one line of a terminal, a log or a tab-separated field: the answer is
/// valid UTF-8 and holds no control character, so a line never breaks and no escape
/// sequence reaches the terminal.
///
///   line feed -> \n   carriage return -> \r   tab -> \t   backslash -> \\   ESC -> \e
///   any other C0 or C1 control character, DEL, and every byte of invalid UTF-8 -> \xHH
///   (one per byte: U+0085 is written \xC2\x85)
///
/// Everything else, valid multi-byte characters included, is kept as it is. The escapes are
/// unambiguous: the original bytes can be read back from the answer.
std::string VYNEscapeText(std::string_view text);

/// At most `maxCharacters` characters of `text`, escaped as above, followed by "..." when
/// the text was longer: what an error line quotes of a file's content.
std::string VYNEscapeExcerpt(std::string_view text, std::size_t maxCharacters);

#endif
