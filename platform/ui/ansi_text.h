// Texts are kept in the platform's ANSI code page, as the system passes them: ASCII, or
// Shift-JIS for Japanese. They become UTF-8 only to be drawn.
#pragma once

#include <string>
#include <string_view>

namespace lumo::ui {

// Shift-JIS (code page 932) to UTF-8; bytes that are not Shift-JIS are read as code page 1252.
std::string AnsiToUtf8(std::string_view ansi);
// True when `byte` starts a two-byte Shift-JIS character.
bool IsLeadByte(unsigned char byte);
// The mnemonic of a control text ("&Video" gives 'v'), lower case; 0 when it has none.
// "&&" is a literal ampersand.
int MnemonicOf(std::string_view ansi);

}  // namespace lumo::ui
