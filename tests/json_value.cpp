/*
 * Reads one JSON value out of a text by recursive descent, with no separate token stage. ParseJson
 * makes a JsonReader for a single call; Document asks Value, which picks a reader by the next
 * character, and Object and Array call back into Value for what they hold. The readers share one
 * position, at_, which only moves forward. A reader that fails returns false and that ends the
 * whole parse, so the position is not put back.
 */
#include "tests/json_value.h"

#include <cstdlib>
#include <utility>

namespace lumo::test {

namespace {

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    JsonValue value;
    SkipSpace();
    if (!Value(&value)) return std::nullopt;
    SkipSpace();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  bool Value(JsonValue* value) {
    // Plain values count as a level too: 64 nested empty arrays are read, but a number inside 64
    // arrays is the 65th level and is refused. The limit bounds the recursion on the stack.
    if (++depth_ > kDeepest) return false;
    bool read = false;
    switch (Peek()) {
      case '{':
        read = Object(value);
        break;
      case '[':
        read = Array(value);
        break;
      case '"':
        value->kind = JsonValue::Kind::kString;
        read = String(&value->text);
        break;
      case 't':
        value->kind = JsonValue::Kind::kBoolean;
        value->boolean = true;
        read = Word("true");
        break;
      case 'f':
        value->kind = JsonValue::Kind::kBoolean;
        read = Word("false");
        break;
      case 'n':
        read = Word("null");
        break;
      default:
        // Peek gives a null character at the end of the text, so a missing value lands here and
        // fails for want of a digit.
        read = Number(value);
    }
    --depth_;
    return read;
  }

  bool Object(JsonValue* value) {
    value->kind = JsonValue::Kind::kObject;
    ++at_;
    SkipSpace();
    if (Take('}')) return true;
    do {
      SkipSpace();
      std::string key;
      if (!String(&key)) return false;
      SkipSpace();
      if (!Take(':')) return false;
      SkipSpace();
      JsonValue member;
      // emplace leaves an existing key alone and reports it, so a repeated key refuses the whole
      // text. Keys are compared after their escapes are decoded.
      if (!Value(&member) || !value->members.emplace(key, std::move(member)).second) return false;
      SkipSpace();
    } while (Take(','));
    return Take('}');
  }

  bool Array(JsonValue* value) {
    value->kind = JsonValue::Kind::kArray;
    ++at_;
    SkipSpace();
    if (Take(']')) return true;
    do {
      SkipSpace();
      JsonValue item;
      if (!Value(&item)) return false;
      value->items.push_back(std::move(item));
      SkipSpace();
    } while (Take(','));
    return Take(']');
  }

  bool String(std::string* out) {
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      // Unsigned, so that bytes from 0x80 up do not turn negative and fall under the control
      // character test.
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!Escape(out)) return false;
      } else if (c >= 0x80) {
        if (!Utf8(c, out)) return false;
      } else {
        out->push_back(static_cast<char>(c));
      }
    }
    return false;
  }

  bool Escape(std::string* out) {
    if (at_ >= text_.size()) return false;
    const char c = text_[at_++];
    constexpr std::pair<char, char> kEscapes[] = {{'"', '"'},  {'\\', '\\'}, {'/', '/'},
                                                  {'b', '\b'}, {'f', '\f'},  {'n', '\n'},
                                                  {'r', '\r'}, {'t', '\t'}};
    for (const auto& [written, meant] : kEscapes) {
      if (c == written) {
        out->push_back(meant);
        return true;
      }
    }
    if (c != 'u') return false;
    uint32_t code = 0;
    if (!Hex4(&code)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      uint32_t low = 0;
      if (!Take('\\') || !Take('u') || !Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return false;
    }
    AppendUtf8(code, out);
    return true;
  }

  bool Hex4(uint32_t* code) {
    // at_ never passes the end, so the subtraction cannot wrap. The caller must start code at
    // zero, since the digits are added to what is there.
    if (text_.size() - at_ < 4) return false;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return false;
      *code = *code * 16 + static_cast<uint32_t>(digit);
    }
    return true;
  }

  // A character written out in UTF-8: its lead byte has been read.
  bool Utf8(unsigned char lead, std::string* out) {
    // The lead byte tells how many bytes follow: 0xC3 takes one more, 0xE2 two, 0xF0 three. A byte
    // from 0x80 to 0xBF can only continue a character and is refused as a lead.
    const size_t more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (more == 0 || lead > 0xF4 || text_.size() - at_ < more) return false;
    out->push_back(static_cast<char>(lead));
    for (size_t i = 0; i < more; ++i) {
      const auto next = static_cast<unsigned char>(text_[at_++]);
      if ((next & 0xC0) != 0x80) return false;
      out->push_back(static_cast<char>(next));
    }
    return true;
  }

  // Each byte after the lead carries six bits: 0xE9 becomes 0xC3 0xA9, and 0x1F600 becomes 0xF0
  // 0x9F 0x98 0x80.
  static void AppendUtf8(uint32_t code, std::string* out) {
    if (code < 0x80) {
      out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (code >> 6)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (code >> 12)));
      out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (code >> 18)));
      out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool Number(JsonValue* value) {
    const size_t start = at_;
    Take('-');
    // A leading zero ends the whole part. In 01 the 1 is left unread, and the caller, which finds
    // no comma, closing bracket or end there, refuses it.
    if (!Take('0') && !Digits()) return false;
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    value->kind = JsonValue::Kind::kNumber;
    // strtod needs a terminated string, which a view does not promise, so it reads the copy kept
    // in text.
    value->text = std::string(text_.substr(start, at_ - start));
    value->number = std::strtod(value->text.c_str(), nullptr);
    return true;
  }

  bool Digits() {
    const size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }

  bool Word(std::string_view word) {
    // substr clips at the end of the text, so a cut-off tru compares unequal to true.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  bool Take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  static constexpr int kDeepest = 64;
  std::string_view text_;
  size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace

// The pointer leads into this value's own map, so it must not outlive the value.
const JsonValue* JsonValue::Member(const std::string& key) const {
  const auto found = members.find(key);
  return found != members.end() ? &found->second : nullptr;
}

std::optional<JsonValue> ParseJson(std::string_view text) { return JsonReader(text).Document(); }

}  // namespace lumo::test
