/*
 * Splits an output name once into its folder, the text before the number field, the field and the
 * text after it, then builds or recognises file names from those parts. Parse makes the pattern;
 * Path joins its parts for a frame, and Matches takes them off a given name. Without a number
 * field the whole file name sits in prefix_ and suffix_ stays empty, so the code that looks at the
 * end of the name first asks number_ which of the two holds it.
 */
#include "tools/lumocap/output_pattern.h"

#include <algorithm>
#include <cctype>

namespace lumo::capture {

namespace {

constexpr int kWidestField = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<OutputPattern> OutputPattern::Parse(std::string_view text, std::string* error) {
  OutputPattern pattern;
  if (text == "-") {
    pattern.standardOutput_ = true;
    return pattern;
  }
  const size_t slash = text.rfind('/');
  // The slash stays with the folder, so "/a.png" gives the folder "/" and not an empty one, which
  // would stand for the current folder.
  const std::string_view folder = slash == std::string_view::npos ? "" : text.substr(0, slash + 1);
  const std::string_view file = slash == std::string_view::npos ? text : text.substr(slash + 1);
  if (file.empty()) {
    *error = "the output name '" + std::string(text) + "' names a folder, not a file";
    return std::nullopt;
  }
  if (folder.find('%') != std::string_view::npos) {
    *error = "the output name's folder may not hold a % field: " + std::string(text);
    return std::nullopt;
  }
  pattern.folder_ = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
  std::string* literal = &pattern.prefix_;
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i] != '%') {
      literal->push_back(file[i]);
      continue;
    }
    size_t at = i + 1;
    if (at < file.size() && file[at] == '%') {
      literal->push_back('%');
      i = at;
      continue;
    }
    const bool zeroPadded = at < file.size() && file[at] == '0';
    int width = 0;
    // Stopping once the width exceeds the limit keeps a long run of digits from overflowing the
    // int: "%9999d" stops at 99 and is refused below. For "%04d" the 0 leaves the width at 0, the
    // 4 makes it 4, and `at` ends on the d.
    while (at < file.size() && IsDigit(file[at]) && width <= kWidestField) {
      width = width * 10 + (file[at] - '0');
      ++at;
    }
    if (at >= file.size() || file[at] != 'd' || width > kWidestField) {
      *error = "the output name may hold %d, %Nd, %0Nd (N up to 10) and %%, not " +
               std::string(file.substr(i, at - i + 1));
      return std::nullopt;
    }
    if (pattern.number_) {
      *error = "the output name holds more than one number field: " + std::string(text);
      return std::nullopt;
    }
    pattern.number_ = true;
    pattern.zeroPadded_ = zeroPadded;
    pattern.width_ = width;
    // Text that follows the field, "%%" included, now collects in the suffix.
    literal = &pattern.suffix_;
    // Leaves i on the d, which the loop's own increment then steps over.
    i = at;
  }
  return pattern;
}

std::filesystem::path OutputPattern::Path(int number) const {
  std::string name = prefix_;
  if (number_) {
    const std::string digits = std::to_string(number);
    const size_t width = static_cast<size_t>(width_);
    // Frame 7 under "%04d" gets three zeros and becomes 0007; frame 12345 is longer than the width
    // and is written whole, never cut.
    if (digits.size() < width) name.append(width - digits.size(), zeroPadded_ ? '0' : ' ');
    name += digits;
  }
  return folder_ / (name + suffix_);
}

bool OutputPattern::Matches(std::string_view fileName) const {
  if (!number_) return fileName == prefix_;
  // Asking for more than the two lengths together leaves at least one character for the number and
  // keeps prefix and suffix from claiming the same characters.
  if (fileName.size() <= prefix_.size() + suffix_.size() || !fileName.starts_with(prefix_) ||
      !fileName.ends_with(suffix_)) {
    return false;
  }
  std::string_view field = fileName.substr(prefix_.size());
  field.remove_suffix(suffix_.size());
  // Leading blanks are the padding of a "%Nd" field; a field of nothing but blanks holds no number
  // and is refused.
  const size_t firstDigit = field.find_first_not_of(' ');
  return firstDigit != std::string_view::npos &&
         std::all_of(field.begin() + static_cast<std::ptrdiff_t>(firstDigit), field.end(), IsDigit);
}

std::string OutputPattern::Extension() const {
  const std::string& last = number_ ? suffix_ : prefix_;
  const size_t dot = last.rfind('.');
  // A name ending in a dot, such as "shot.", counts as having no extension.
  if (dot == std::string::npos || dot + 1 == last.size()) return {};
  std::string extension = last.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

OutputPattern OutputPattern::WithExtension(std::string_view extension) const {
  OutputPattern pattern = *this;
  std::string& last = number_ ? pattern.suffix_ : pattern.prefix_;
  // The extension is added and replaces nothing: "shot.v2" with "png" becomes "shot.v2.png".
  last.append(1, '.').append(extension);
  return pattern;
}

}  // namespace lumo::capture
