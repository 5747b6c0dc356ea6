// Which capture-driver descriptions belong to this camera family: those that begin with one of
// the names below, without regard to the case of A-Z.
#include <cstdint>

namespace {

// Ended by an empty entry.
constexpr const char* kSupportedPrefixes[] = {
    "lumo", "TZ-RV417", "Orvik TZ-RV417", "Orvik Vistrel", "Tessel Vistrel", "Vistrel", "",
};

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWith(const char* description, const char* prefix) {
  for (; *prefix != '\0'; ++prefix, ++description) {
    if (*description == '\0' || FoldCase(*description) != FoldCase(*prefix)) return false;
  }
  return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t QueryCertification(
    const char* description) {
  if (description == nullptr) return 0;
  for (const char* prefix : kSupportedPrefixes) {
    if (*prefix == '\0') return 0;
    if (StartsWith(description, prefix)) return 1;
  }
  return 0;
}
