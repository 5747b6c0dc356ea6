/*
 * Splits a device list at its commas and tells from the text alone, without asking any bus, what
 * an item names.
 */
#include "hardware/bus_list.h"

#include <cctype>

namespace lumo::hardware {
namespace {

// Only `text` is lowered, so `prefix` must be given in lower case: "SIM:L1" starts with "sim:".
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // The cast matters, since std::tolower is undefined for a negative char.
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<std::string> BusListItems(std::string_view list) {
  std::vector<std::string> items;
  while (true) {
    const size_t comma = list.find(',');
    // Without a comma, npos makes this the whole rest. " sim:L1, ,none,usb" gives "sim:L1" and
    // "usb".
    const std::string_view item = Trimmed(list.substr(0, comma));
    if (!item.empty() && item != "none") items.emplace_back(item);
    if (comma == std::string_view::npos) return items;
    list.remove_prefix(comma + 1);
  }
}

bool NamesSimulatedDevice(std::string_view item) { return StartsWithIgnoringCase(item, "sim:"); }

bool NamesHostBus(std::string_view item) {
  // Equal length turns the prefix test into a full match, so "usb2" is refused.
  return item.size() == kHostBusItem.size() && StartsWithIgnoringCase(item, kHostBusItem);
}

}  // namespace lumo::hardware
