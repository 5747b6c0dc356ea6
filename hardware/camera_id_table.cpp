/*
 * Builds the table of vendor and product ids known as cameras, each with a model name. The
 * constructor enters the built-in models, and LoadCameraIdTable then adds the lines of the first
 * id file it finds, in the registry home or else in the installed share folder. The first entry
 * for an id pair wins, so a file can add cameras but can't rename a built-in one. A bad line is
 * reported and left out while the lines around it still count.
 */
#include "hardware/camera_id_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

#include "hardware/camera_model.h"
#include "platform/base/hive_file.h"
#include "platform/base/modules.h"

namespace lumo::hardware {
namespace {

constexpr size_t kLongestModel = 63;
// A list of ids is a few lines; anything far larger is not one.
constexpr off_t kLargestFile = 64 * 1024;

// Exactly four digits, so the value always fits 16 bits: "1aF0" grows through 0x1, 0x1A and 0x1AF
// to 0x1AF0.
std::optional<uint16_t> Hex4(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  uint16_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = static_cast<uint16_t>(value << 4 | digit);
  }
  return value;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A carriage return at the end goes too, so files with CRLF line ends read the same.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()))) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Nothing, or what is wrong with the line.
std::optional<std::string> ParseLine(std::string_view line, CameraId* id) {
  constexpr const char* kForm = "not \"vvvv:pppp model\" with four hexadecimal digits each";
  // Eleven is the shortest good line: four digits, a colon, four digits, a blank and one character
  // of model. The length is tested first because the two index checks rely on it.
  if (line.size() < 11 || line[4] != ':' || !IsBlank(line[9])) return kForm;
  const std::optional<uint16_t> vendor = Hex4(line.substr(0, 4));
  const std::optional<uint16_t> product = Hex4(line.substr(5, 4));
  if (!vendor || !product) return kForm;
  const std::string_view model = Trimmed(line.substr(10));
  if (model.empty() || model.size() > kLongestModel) {
    return "the model name must have 1 to " + std::to_string(kLongestModel) + " characters";
  }
  for (const char c : model) {
    // Bytes from 0x80 up are refused whether char is signed or not: they are either negative, so
    // below 0x20, or above 0x7E.
    if (c < 0x20 || c > 0x7E) return "the model name must be plain printable text";
  }
  *id = {*vendor, *product, std::string(model)};
  return std::nullopt;
}

// The file's text, or nothing when there is no such regular file.
std::optional<std::string> ReadIdFile(const std::string& path, std::vector<std::string>* problems) {
  struct stat info {};
  // Whatever makes stat fail counts as no file, and the caller goes on to the next place.
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  // Checked before the file is opened, since opening a pipe could block and a device might never
  // end.
  if (!S_ISREG(info.st_mode) || info.st_size > kLargestFile) {
    problems->push_back("not a list of camera ids (a regular file of at most 64 KiB)");
    // Empty text is not the same as nothing: the file is there but unusable, so the loader reports
    // it and doesn't fall back to the installed one.
    return std::string();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problems->push_back("cannot be read");
    return std::string();
  }
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

CameraIdTable::CameraIdTable() {
  for (const CameraModel* model : LumoCameraModels()) {
    // Models that share a product id (told apart by their revision) share an entry.
    auto known = std::find_if(ids_.begin(), ids_.end(), [model](const CameraId& id) {
      // The product id is enough here, as the entries made so far all have the same vendor.
      return id.idProduct == model->idProduct;
    });
    if (known != ids_.end()) {
      // Models A and B with one product id end up as a single entry named "A/B".
      known->model += std::string("/") + model->product;
    } else {
      ids_.push_back({kLumoVendorId, model->idProduct, model->product});
    }
  }
}

void CameraIdTable::AddText(std::string_view text, std::vector<std::string>* problems) {
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // The last line needs no newline: `end` is then npos, the line takes all that is left, and the
    // empty rest ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank lines and comments are skipped, so a reported number is the line's
    // place in the file.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    CameraId id;
    if (const std::optional<std::string> problem = ParseLine(line, &id)) {
      problems->push_back("line " + std::to_string(number) + ": " + *problem);
      continue;
    }
    // A pair that is already known is dropped without being reported as a problem.
    if (Find(id.idVendor, id.idProduct) == nullptr) ids_.push_back(std::move(id));
  }
}

const CameraId* CameraIdTable::Find(uint16_t idVendor, uint16_t idProduct) const {
  for (const CameraId& id : ids_) {
    // The pointer leads into the table's own storage and must not outlive it.
    if (id.idVendor == idVendor && id.idProduct == idProduct) return &id;
  }
  return nullptr;
}

CameraIdTable LoadCameraIdTable() {
  CameraIdTable table;
  const std::string home = base::RegistryHome();
  const std::string installed =
      std::string(base::PlatformLibraryFolder()) + "/../../share/lumo/" + kCameraIdFileName;
  // The home file comes before the installed one. With no home the path stays empty and is
  // skipped; joining it anyway would look in the root folder.
  for (const std::string& path :
       {home.empty() ? std::string() : home + "/" + kCameraIdFileName, installed}) {
    if (path.empty()) continue;
    std::vector<std::string> problems;
    const std::optional<std::string> text = ReadIdFile(path, &problems);
    if (!text) continue;
    table.AddText(*text, &problems);
    for (const std::string& problem : problems) {
      std::fprintf(stderr, "LUMO_USB: %s: %s (left out)\n", path.c_str(), problem.c_str());
    }
    // One file is used and the two are never merged, so a home file hides the installed one even
    // if all its lines are bad.
    break;
  }
  return table;
}

}  // namespace lumo::hardware
