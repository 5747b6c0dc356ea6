/*
 * Turns ANSI text into UTF-8 by trying code pages in turn, and finds control mnemonics by walking
 * the same bytes one character at a time.
 */
#include "platform/ui/ansi_text.h"

#include <iconv.h>

#include <cctype>

namespace lumo::ui {
namespace {

bool Convert(const char* from, std::string_view in, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // One input byte gives at most three UTF-8 bytes, as a half-width katakana does; two bytes get a
  // buffer of 10.
  out.assign(in.size() * 3 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return false;
  out.resize(out.size() - dstLeft);
  return true;
}

}  // namespace

bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::string AnsiToUtf8(std::string_view ansi) {
  bool ascii = true;
  for (char c : ansi) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(ansi);
  std::string out;
  // Code page 1252 comes last because it accepts nearly any bytes and would hide Japanese text.
  if (Convert("CP932", ansi, out) || Convert("SHIFT_JIS", ansi, out) ||
      Convert("CP1252", ansi, out)) {
    return out;
  }
  // Last resort: keep what is ASCII.
  out.clear();
  for (char c : ansi) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
  return out;
}

int MnemonicOf(std::string_view ansi) {
  for (size_t i = 0; i < ansi.size(); ++i) {
    auto c = static_cast<unsigned char>(ansi[i]);
    // Skips the trail byte too; it can lie in the lead range itself and would then swallow a
    // following '&'.
    if (IsLeadByte(c)) {
      ++i;
      continue;
    }
    if (c != '&' || i + 1 >= ansi.size()) continue;
    auto next = static_cast<unsigned char>(ansi[i + 1]);
    // Steps over both ampersands, so "A&&B &C" gives 'c'.
    if (next == '&') {
      ++i;
      continue;
    }
    if (IsLeadByte(next)) return 0;
    return std::tolower(next);
  }
  return 0;
}

}  // namespace lumo::ui
