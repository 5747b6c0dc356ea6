/*
 * Converts between REGEDIT4 text and the in-memory tree of keys. ParseHive runs a HiveParser once
 * over the text: a key line creates its key and makes it the current one, and the value lines that
 * follow are stored there. After the header a faulty line is counted and left out; a fault in the
 * header's place ends the parse without a tree. WriteHive walks the tree recursively and writes
 * each value as quoted text, dword or hex bytes, forms the parser reads. Subkeys are found by
 * folded map key and values by a folded comparison, so FoldName and NamesEqual must keep folding
 * alike.
 */
#include "platform/base/hive.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/registry.h"

namespace lumo::base {
namespace {

// Folds ASCII letters only and ignores the locale; bytes from 0x80 up stay as they are and must
// match exactly.
char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool StartsWithFolded(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && NamesEqual(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1 to `maxDigits` hex digits and nothing else.
std::optional<DWORD> ParseHexNumber(std::string_view s, size_t maxDigits) {
  // The length limit also keeps the shift below from losing bits: callers pass at most 8 digits,
  // which just fill a DWORD. An empty text is refused, not read as 0.
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  DWORD value = 0;
  for (char c : s) {
    int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<DWORD>(digit);
  }
  return value;
}

// A quoted text starting at s[pos]; \\ and \" are escapes, any other backslash stands for itself.
bool ParseQuoted(std::string_view s, size_t& pos, std::string& out) {
  // Steps over the opening quote without checking it, so callers must have seen it at s[pos]. On
  // success pos ends up just behind the closing quote; on failure `out` may hold part of the text.
  ++pos;
  while (pos < s.size()) {
    char c = s[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\') {
      if (pos + 1 >= s.size()) return false;
      char next = s[pos + 1];
      if (next == '\\' || next == '"') {
        out += next;
        pos += 2;
        continue;
      }
    }
    out += c;
    ++pos;
  }
  return false;
}

// An empty list is valid and gives no bytes, but an empty item is not: "0a, 1" gives 0a 01, while
// "01," and "01,,02" fail.
std::optional<std::vector<BYTE>> ParseHexBytes(std::string_view list) {
  std::vector<BYTE> bytes;
  list = Trim(list);
  if (list.empty()) return bytes;
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    // For the last item comma is npos, and the huge length that results is cut by substr to what
    // is left.
    std::string_view token = Trim(list.substr(start, comma - start));
    std::optional<DWORD> byte = ParseHexNumber(token, 2);
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<BYTE>(*byte));
    if (comma == std::string_view::npos) return bytes;
    start = comma + 1;
  }
}

class HiveParser {
 public:
  explicit HiveParser(std::string_view text) : text_(text) {}

  HiveParseResult Run() {
    // A UTF-8 byte order mark would otherwise become part of the first line and make the header
    // comparison fail.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    std::string_view line;
    bool sawHeader = false;
    while (NextLine(line)) {
      // Blank lines and comments may come before the header too. A text made up only of them never
      // gets to the header test and yields an empty tree without an error.
      if (line.empty() || line.front() == ';') continue;
      if (line.find('\0') != std::string_view::npos) {
        if (!sawHeader) return NotARegistry("a NUL byte");
        Error("a NUL byte");
      } else if (!sawHeader) {
        if (!NamesEqual(line, "REGEDIT4")) return NotARegistry("not a REGEDIT4 file");
        sawHeader = true;
      } else if (line.front() == '[') {
        ParseKeyLine(line);
      } else if (line.front() == '"' || line.front() == '@') {
        ParseValueLine(line);
      } else {
        Error("neither a key nor a value");
      }
    }
    HiveParseResult result;
    // Moves the tree out of the parser, so Run can be called only once.
    result.hive = std::move(hive_);
    result.badLines = badLines_;
    result.error = error_;
    // With three bad lines the first is described and " (and 2 more lines)" is added.
    if (badLines_ > 1) result.error += " (and " + std::to_string(badLines_ - 1) + " more lines)";
    return result;
  }

 private:
  // Gives out views into text_, with the CR and outer blanks removed. pos_ may end up one past the
  // size after a last line without LF, which the >= test allows for. The continuation loop in
  // ParseValueLine also calls this, so one value can use up several lines.
  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++line_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    return true;
  }

  HiveParseResult NotARegistry(const std::string& what) {
    HiveParseResult result;
    result.error = "line " + std::to_string(line_) + ": " + what;
    return result;
  }

  // The line is left out; only the first is described.
  bool Error(const std::string& what) {
    // Returns false in every case, so a parse step can report and leave in one statement.
    if (badLines_++ == 0) error_ = "line " + std::to_string(line_) + ": " + what;
    return false;
  }

  // The values below a key line that does not parse cannot be placed: they go with it.
  bool BadKey(const std::string& what) {
    current_ = nullptr;
    inBadKey_ = true;
    return Error(what);
  }

  bool ParseKeyLine(std::string_view line) {
    if (line.back() != ']' || line.size() < 2) return BadKey("a key line without its closing ]");
    std::string_view name = line.substr(1, line.size() - 2);
    // The character after the root name must be a separator: "HKEY_CURRENT_USERX" starts with the
    // right 17 characters but is refused for the X.
    if (!StartsWithFolded(name, Hive::kRootName) ||
        (name.size() > Hive::kRootName.size() && name[Hive::kRootName.size()] != '\\')) {
      return BadKey("a key outside HKEY_CURRENT_USER");
    }
    // What is left starts with the separator, whose empty first component SplitKeyPath skips. The
    // bare root name gives an empty path, for which Create returns the root.
    KeyPath path = SplitKeyPath(name.substr(Hive::kRootName.size()));
    if (path.size() > kMaxKeyDepth) return BadKey("a key nested too deeply");
    // A key that appears twice is found again, not replaced, so the values of both sections end up
    // together.
    current_ = &hive_.Create(path, nullptr);
    inBadKey_ = false;
    return true;
  }

  // Stores a value only once its whole data has parsed. A name given twice under a key keeps its
  // place and takes the later type and data.
  bool ParseValueLine(std::string_view line) {
    if (current_ == nullptr) {
      return Error(inBadKey_ ? "a value of a key that does not parse"
                             : "a value before the first key");
    }
    std::string name;
    size_t pos = 0;
    if (line.front() == '@') {
      pos = 1;
    } else if (!ParseQuoted(line, pos, name)) {
      return Error("a value name without its closing quote");
    }
    std::string_view rest = Trim(line.substr(pos));
    if (rest.empty() || rest.front() != '=') return Error("a value name without =");
    rest = Trim(rest.substr(1));

    if (!rest.empty() && rest.front() == '"') {
      std::string text;
      size_t end = 0;
      if (!ParseQuoted(rest, end, text)) return Error("a text without its closing quote");
      if (!Trim(rest.substr(end)).empty()) return Error("text after a quoted value");
      std::vector<BYTE> data(text.begin(), text.end());
      // The quoted form leaves out the terminator, so it is added here: "ab" is stored as 61 62
      // 00.
      data.push_back(0);
      current_->SetValue(name, REG_SZ, std::move(data));
      return true;
    }
    if (StartsWithFolded(rest, "dword:")) {
      // No blank is trimmed after the colon, so "dword: 1" is refused.
      std::optional<DWORD> number = ParseHexNumber(rest.substr(6), 8);
      if (!number) return Error("a dword that is not 1 to 8 hex digits");
      std::vector<BYTE> data(4);
      // Stored lowest byte first whatever the host's order: dword:1a2 becomes a2 01 00 00.
      for (int i = 0; i < 4; ++i) data[i] = static_cast<BYTE>(*number >> (8 * i));
      current_->SetValue(name, REG_DWORD, std::move(data));
      return true;
    }
    if (StartsWithFolded(rest, "hex")) {
      DWORD type = REG_BINARY;
      // Plain "hex:" means REG_BINARY; a number in brackets, itself hexadecimal, replaces that
      // type.
      std::string_view typed = rest.substr(3);
      if (!typed.empty() && typed.front() == '(') {
        size_t close = typed.find(')');
        std::optional<DWORD> number = close == std::string_view::npos
                                          ? std::nullopt
                                          : ParseHexNumber(typed.substr(1, close - 1), 8);
        if (!number) return Error("a hex(type) without a hex type number");
        type = *number;
        typed.remove_prefix(close + 1);
      }
      if (typed.empty() || typed.front() != ':') return Error("hex data without :");
      std::string list(typed.substr(1));
      // Long byte lists go on over lines ending in a backslash. A key or value line is never
      // taken for one: a broken value must not carry the next key's values into its own key.
      while (!list.empty() && list.back() == '\\') {
        list.pop_back();
        // Remembers the place before looking ahead. If the next line turns out to be a key or
        // value, going back lets Run read it in its own right, and the error names the line that
        // broke off.
        const size_t pos = pos_;
        const int line = line_;
        std::string_view next;
        if (!NextLine(next)) return Error("a continued value at the end of the file");
        if (!next.empty() && (next.front() == '[' || next.front() == '"' || next.front() == '@')) {
          pos_ = pos;
          line_ = line;
          return Error("a continued value without its continuation");
        }
        list += next;
      }
      std::optional<std::vector<BYTE>> bytes = ParseHexBytes(list);
      if (!bytes) return Error("hex data that are not comma-separated bytes");
      current_->SetValue(name, type, std::move(*bytes));
      return true;
    }
    return Error("value data that are neither \"text\", dword: nor hex:");
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 0;
  int badLines_ = 0;
  std::string error_;
  Hive hive_;
  // Null before the first key line and after BadKey. It points into hive_, which must therefore
  // stay in place until the last line is read.
  HiveKey* current_ = nullptr;
  bool inBadKey_ = false;
};

// The inverse of ParseQuoted: every backslash is doubled, even where a single one would be read as
// itself, so a\b becomes "a\\b".
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// The text of a REG_SZ that a quoted string holds exactly; otherwise it is written as bytes.
std::optional<std::string_view> QuotableText(const std::vector<BYTE>& data) {
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  // Only one closing NUL is dropped, the one ParseValueLine adds again. A NUL left after that
  // sends the value to the hex form.
  if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  // The explicit length 3 is needed because a plain literal would end at its leading NUL. CR and
  // LF are refused since a quoted text cannot go on over lines.
  if (text.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  return text;
}

// lineStart is the offset in `out` where the current line begins, so the name and prefix already
// written count towards the width.
void AppendHexBytes(std::string& out, size_t lineStart, const std::vector<BYTE>& data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < data.size(); ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0xF];
    if (i + 1 == data.size()) break;
    out += ',';
    // A break comes only after a comma with more bytes to follow, so the last line never ends in a
    // backslash. A continued line holds 25 bytes: 2 blanks plus 25 times 3 is 77, the first width
    // above 76.
    if (out.size() - lineStart > 76) {
      out += "\\\n  ";
      lineStart = out.size() - 2;
    }
  }
}

void AppendValue(std::string& out, const HiveValue& value) {
  size_t lineStart = out.size();
  out += value.name.empty() ? std::string("@") : Quote(value.name);
  out += '=';
  std::optional<std::string_view> text;
  if (value.type == REG_SZ && (text = QuotableText(value.data))) {
    out += Quote(*text);
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    DWORD number = 0;
    // Puts the number together from the highest byte down, undoing the parser's order: a2 01 00 00
    // is written as 000001a2.
    for (int i = 3; i >= 0; --i) number = (number << 8) | value.data[i];
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", number);
    out += "dword:";
    out += digits;
  } else {
    if (value.type == REG_BINARY) {
      out += "hex:";
    } else {
      char prefix[24];
      std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
      out += prefix;
    }
    AppendHexBytes(out, lineStart, value.data);
  }
  out += '\n';
}

void AppendKey(std::string& out, const HiveKey& key, const std::string& fullName, bool isRoot) {
  // A key without values still gets its section, or it would be lost on reading back. The root
  // exists in every tree, so its section is needed only for values.
  if (!isRoot || !key.values().empty()) {
    out += "\n[" + fullName + "]\n";
    for (const HiveValue& value : key.values()) AppendValue(out, value);
  }
  for (const auto& [folded, subkey] : key.subkeys()) {
    AppendKey(out, *subkey, fullName + "\\" + subkey->name(), false);
  }
}

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  }
  return true;
}

bool IsWritableName(std::string_view name) { return name.find_first_of("\r\n") == name.npos; }

std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldChar(c);
  return folded;
}

HiveKey* HiveKey::FindSubkey(std::string_view name) {
  auto it = subkeys_.find(FoldName(name));
  return it == subkeys_.end() ? nullptr : it->second.get();
}

const HiveKey* HiveKey::FindSubkey(std::string_view name) const {
  return const_cast<HiveKey*>(this)->FindSubkey(name);
}

HiveKey& HiveKey::AddSubkey(std::string_view name, bool* created) {
  // try_emplace leaves an existing entry alone, so a key found under another spelling keeps its
  // first name; a new entry starts as a null pointer and is filled on the next line.
  auto [it, added] = subkeys_.try_emplace(FoldName(name));
  if (added) it->second = std::make_unique<HiveKey>(std::string(name));
  if (created != nullptr) *created = added;
  return *it->second;
}

// Destroys the whole subtree, so pointers to the key or to anything below it become invalid.
bool HiveKey::RemoveSubkey(std::string_view name) { return subkeys_.erase(FoldName(name)) != 0; }

// Searches in order. The pointer goes into the vector and may dangle once a value is added or
// removed.
const HiveValue* HiveKey::FindValue(std::string_view name) const {
  for (const HiveValue& value : values_) {
    if (NamesEqual(value.name, name)) return &value;
  }
  return nullptr;
}

void HiveKey::SetValue(std::string_view name, DWORD type, std::vector<BYTE> data) {
  if (auto* existing = const_cast<HiveValue*>(FindValue(name))) {
    existing->type = type;
    existing->data = std::move(data);
    return;
  }
  values_.push_back(HiveValue{std::string(name), type, std::move(data)});
}

bool HiveKey::RemoveValue(std::string_view name) {
  for (auto it = values_.begin(); it != values_.end(); ++it) {
    if (NamesEqual(it->name, name)) {
      values_.erase(it);
      return true;
    }
  }
  return false;
}

HiveKey* Hive::Find(const KeyPath& path) {
  // An empty path names the root.
  HiveKey* key = &root_;
  for (const std::string& name : path) {
    key = key->FindSubkey(name);
    if (key == nullptr) return nullptr;
  }
  return key;
}

const HiveKey* Hive::Find(const KeyPath& path) const { return const_cast<Hive*>(this)->Find(path); }

HiveKey& Hive::Create(const KeyPath& path, bool* created) {
  HiveKey* key = &root_;
  bool added = false;
  // Each step overwrites `added`, so the last key decides: for A\B with only A present it goes
  // false, then true. An empty path leaves it false.
  for (const std::string& name : path) key = &key->AddSubkey(name, &added);
  if (created != nullptr) *created = added;
  return *key;
}

bool Hive::Remove(const KeyPath& path) {
  // The root has no parent to remove it from, and path.end() - 1 below needs at least one
  // component.
  if (path.empty()) return false;
  HiveKey* parent = Find(KeyPath(path.begin(), path.end() - 1));
  return parent != nullptr && parent->RemoveSubkey(path.back());
}

KeyPath SplitKeyPath(std::string_view path) {
  KeyPath names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    // Skips leading, trailing and doubled separators: "\A\\B\" gives A and B.
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

HiveParseResult ParseHive(std::string_view text) { return HiveParser(text).Run(); }

std::string WriteHive(const Hive& hive) {
  std::string out = "REGEDIT4\n";
  AppendKey(out, hive.root(), std::string(Hive::kRootName), true);
  return out;
}

}  // namespace lumo::base
