// The name pattern of the saved pictures, as the user writes it: a path whose file name may hold
// one field for the frame number (%d, or %Nd and %0Nd padded to N places with blanks or zeros)
// and %% for a percent sign; "-" is standard output. It is parsed, never handed to printf.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumo::capture {

class OutputPattern {
 public:
  // Null, with `*error` saying why, for any other % sequence, more than one number field, or a
  // number field in a folder's name.
  static std::optional<OutputPattern> Parse(std::string_view text, std::string* error);

  bool IsStandardOutput() const { return standardOutput_; }
  bool HasNumber() const { return number_; }
  // The folder the names lie in ("." for none).
  const std::filesystem::path& Folder() const { return folder_; }
  // The path for frame `number`.
  std::filesystem::path Path(int number) const;
  // Whether `fileName` (without folder) is a name this pattern gives some frame.
  bool Matches(std::string_view fileName) const;
  // The file name's extension without its dot, in lower case; empty when it has none.
  std::string Extension() const;
  // The same pattern with ".extension" appended to the file name.
  OutputPattern WithExtension(std::string_view extension) const;

 private:
  OutputPattern() = default;

  bool standardOutput_ = false;
  std::filesystem::path folder_;
  std::string prefix_;  // the file name before the number field (or all of it)
  std::string suffix_;  // the file name after the number field
  bool number_ = false;
  bool zeroPadded_ = false;
  int width_ = 0;
};

}  // namespace lumo::capture
