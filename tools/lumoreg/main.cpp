// lumoreg: look at and change the Lumo settings in the user's registry, through the same
// registry calls the libraries use.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/hive_file.h"
#include "platform/base/registry.h"

namespace {

constexpr int kExitNotFound = 1;  // also any failure of the registry itself
constexpr int kExitBadArgument = 2;

constexpr const char* kUsage =
    "usage: lumoreg list [KEY]                 the values and subkeys of KEY\n"
    "       lumoreg get KEY VALUE              one value\n"
    "       lumoreg set KEY VALUE sz:TEXT      a text (the key is created when missing)\n"
    "       lumoreg set KEY VALUE dword:NUMBER a number, decimal or 0x hex\n"
    "       lumoreg delete KEY [VALUE]         a value, or the key with all below it\n"
    "\n"
    "KEY is written like HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo (or HKCU\\SOFTWARE\\...);\n"
    "list without KEY shows HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo, or nothing while no\n"
    "setting is stored. VALUE @ is the key's default value. The registry is the file HKCU.reg\n"
    "in $LUMO_HOME (by default ${XDG_CONFIG_HOME:-$HOME/.config}/lumo).\n"
    "Exit status: 0 done, 1 key or value missing or the registry failed, 2 bad arguments.\n";

constexpr const char* kSettingsKey = "HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo";

// A key split from the user's argument. An empty subKey means the root itself, and display always
// carries the long root name, even when the user typed HKCU.
struct KeyName {
  std::string subKey;   // below HKEY_CURRENT_USER
  std::string display;  // as the user will recognise it
};

// The bytes are held as the registry stores them: text with its final zero, a number as four bytes
// with the lowest first.
struct ValueData {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};

// std::exit does not unwind the stack, so an OpenedKey still alive in a caller is not closed by
// its destructor; the handle goes with the process. Being [[noreturn]], this may also stand where
// a function would otherwise need a return.
[[noreturn]] void Exit(int status, const std::string& message) {
  std::fprintf(stderr, "lumoreg: %s\n", message.c_str());
  std::exit(status);
}

std::string Reason(LONG status) {
  switch (status) {
    case ERROR_FILE_NOT_FOUND:
      return "not found";
    case ERROR_ACCESS_DENIED:
      return "access denied";
    case ERROR_INVALID_PARAMETER:
      return "a name that the registry cannot hold";
    case ERROR_KEY_DELETED:
      return "the key was deleted meanwhile";
    case ERROR_CANTREAD:
      return "cannot read HKCU.reg in " + lumo::base::RegistryHome();
    case ERROR_CANTWRITE:
      return "cannot write HKCU.reg in " + lumo::base::RegistryHome();
    case ERROR_BADDB:
      return "HKCU.reg in " + lumo::base::RegistryHome() +
             " has lines that do not parse and cannot be kept aside";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "out of memory";
    default:
      return "registry error " + std::to_string(status);
  }
}

// Every failure reported through here ends with status 1. Callers that want a clearer message for
// a missing key or value must test ERROR_FILE_NOT_FOUND before they call it.
void Check(LONG status, const std::string& what) {
  if (status == ERROR_SUCCESS) return;
  Exit(kExitNotFound, what + ": " + Reason(status));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because a string_view need not end in a zero; this keeps
  // strncasecmp inside both texts.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Splits at the first backslash: HKCU\SOFTWARE\Orvik gives the subKey SOFTWARE\Orvik and the
// display HKEY_CURRENT_USER\SOFTWARE\Orvik. Without a backslash the whole text is taken as the
// root.
KeyName ParseKey(std::string_view text) {
  size_t separator = text.find('\\');
  std::string_view root = text.substr(0, separator);
  if (!EqualsIgnoringCase(root, "HKEY_CURRENT_USER") && !EqualsIgnoringCase(root, "HKCU")) {
    Exit(kExitBadArgument, "a key must begin with HKEY_CURRENT_USER or HKCU, the only root kept: " +
                               std::string(text));
  }
  KeyName key;
  // The test for npos is needed: npos + 1 wraps to 0, and the root's name would become the subkey.
  key.subKey = separator == text.npos ? std::string() : std::string(text.substr(separator + 1));
  key.display = "HKEY_CURRENT_USER";
  if (!key.subKey.empty()) key.display += "\\" + key.subKey;
  return key;
}

// "@" and "" name the key's default value.
const char* ValueName(const char* text) {
  // The null pointer is how the registry calls name the default value, and ValueLabel turns it
  // back into @ for messages.
  return (std::strcmp(text, "@") == 0 || *text == '\0') ? nullptr : text;
}

// Only real names are quoted, so in a listing a value actually named @ shows as "@" in quotes,
// while the default value is a bare @.
std::string ValueLabel(const char* name) {
  if (name == nullptr) return "@";
  std::string label(1, '"');
  label.append(name).push_back('"');
  return label;
}

// Accepts 0 to 4294967295, and negative numbers down to -2147483648, which are stored as two's
// complement. A minus sign may also stand before 0x. No digits at all, as in "" or "-", gives
// nullopt.
std::optional<DWORD> ParseNumber(std::string_view text) {
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  int base = 10;
  // More than two characters are required, so a bare "0x" stays decimal and is refused at its x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  unsigned long long value = 0;
  for (char c : text) {
    int digit = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : 99;
    // One test refuses both foreign characters, which count as 99, and hex letters in a decimal
    // number, where a is 10 and the base is 10.
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    // Checked after each digit, so the value is below 2^32 before the next multiplication, and the
    // 64-bit sum cannot overflow however long the text is.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (negative) {
    if (value > 0x80000000ull) return std::nullopt;
    // For -1, ~1 + 1 has all 64 bits set and the mask leaves 0xFFFFFFFF; for -0 the sum wraps back
    // to 0.
    value = (~value + 1) & 0xFFFFFFFFull;
  }
  return static_cast<DWORD>(value);
}

// The prefix picks the type and must be in lower case. All that follows sz: is taken literally,
// further colons and spaces included; "sz:" alone stores an empty text, which is a single zero
// byte.
ValueData ParseData(std::string_view text) {
  ValueData data;
  if (text.substr(0, 3) == "sz:") {
    data.type = REG_SZ;
    data.bytes.assign(text.begin() + 3, text.end());
    data.bytes.push_back(0);
    return data;
  }
  if (text.substr(0, 6) == "dword:") {
    std::optional<DWORD> number = ParseNumber(text.substr(6));
    if (!number) {
      Exit(kExitBadArgument, "not a 32-bit number, decimal or 0x hex: " + std::string(text));
    }
    data.type = REG_DWORD;
    // Shifting writes the lowest byte first on any machine: 258, which is 0x102, becomes 02 01 00
    // 00. FormatData puts the bytes together in the same order.
    for (int i = 0; i < 4; ++i) data.bytes.push_back(static_cast<BYTE>(*number >> (8 * i)));
    return data;
  }
  Exit(kExitBadArgument, "the data must be sz:TEXT or dword:NUMBER, not " + std::string(text));
}

// The notation `set` accepts, where the type has one.
std::string FormatData(DWORD type, const std::vector<BYTE>& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Removes one final zero at most. A text with a zero left inside fails the next test and is
  // printed as hex, where all its bytes stay visible.
  if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  if (type == REG_SZ && text.find('\0') == text.npos) return "sz:" + std::string(text);
  if (type == REG_DWORD && bytes.size() == 4) {
    // The top byte is widened before its shift, because a plain int would have the shift reach its
    // sign bit; the lower three bytes fit in an int.
    DWORD number = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24;
    return "dword:" + std::to_string(number);
  }
  char byte[24];
  std::snprintf(byte, sizeof byte, "hex(%x):", type);
  // The prefix is copied into the string here, which frees the small buffer for the bytes below.
  // Any type other than REG_BINARY shows its number in hex, so a REG_SZ that lands here begins
  // with hex(1).
  std::string out = type == REG_BINARY ? "hex:" : byte;
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : ",%02x", bytes[i]);
    out += byte;
  }
  return out;
}

// Owns one open key and closes it when it goes out of scope. It cannot be copied, since two owners
// would close the same handle. The public constructor ends the program when the key is missing,
// whereas IfPresent gives null, so an existing OpenedKey holds an open handle.
class OpenedKey {
 public:
  explicit OpenedKey(const KeyName& name) : key_(OpenOrExit(name, true)) {}
  // Null when the key is not there.
  static std::unique_ptr<OpenedKey> IfPresent(const KeyName& name) {
    HKEY key = OpenOrExit(name, false);
    // Plain new, because std::make_unique cannot reach the private constructor.
    return key != nullptr ? std::unique_ptr<OpenedKey>(new OpenedKey(key)) : nullptr;
  }
  ~OpenedKey() { RegCloseKey(key_); }
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;
  HKEY get() const { return key_; }

 private:
  explicit OpenedKey(HKEY key) : key_(key) {}
  // A missing key ends the program when it is `required`, and is null otherwise.
  static HKEY OpenOrExit(const KeyName& name, bool required) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, name.subKey.c_str(), 0, KEY_READ, &key);
    if (status == ERROR_FILE_NOT_FOUND) {
      if (required) Exit(kExitNotFound, "no key " + name.display);
      return nullptr;
    }
    Check(status, name.display);
    return key;
  }

  HKEY key_ = nullptr;
};

// Asks for the size with no buffer, then reads into a buffer of that size. If the value has grown
// in between, the read returns ERROR_MORE_DATA and the loop starts again with a fresh size; any
// other status leaves the loop and is judged by the last Check.
ValueData QueryValue(const KeyName& keyName, HKEY key, const char* name) {
  ValueData data;
  // Another process may enlarge the value between asking its size and reading it.
  LONG status = ERROR_MORE_DATA;
  while (status == ERROR_MORE_DATA) {
    DWORD size = 0;
    status = RegQueryValueExA(key, name, nullptr, &data.type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) {
      Exit(kExitNotFound, "no value " + ValueLabel(name) + " in " + keyName.display);
    }
    Check(status, "reading " + ValueLabel(name));
    data.bytes.resize(size);
    status = RegQueryValueExA(key, name, nullptr, &data.type, data.bytes.data(), &size);
    // The read sets size to the bytes it delivered, so a value that became shorter in between
    // leaves no stale tail.
    data.bytes.resize(size);
  }
  Check(status, "reading " + ValueLabel(name));
  return data;
}

// The settings key is made by the first program that stores a setting: before that, there is
// nothing to list, and that is no error.
int List(const KeyName& name, bool settingsKey) {
  // Only the settings key may be missing without an error; a key the user typed goes through the
  // constructor, which exits with status 1.
  std::unique_ptr<OpenedKey> opened =
      settingsKey ? OpenedKey::IfPresent(name) : std::make_unique<OpenedKey>(name);
  if (!opened) return 0;
  const OpenedKey& key = *opened;
  std::printf("%s\n", name.display.c_str());
  std::vector<char> valueName(16384);
  for (DWORD index = 0;; ++index) {
    // The size goes in as the buffer's capacity and comes back as the length of the name, so it is
    // set again before each of the two calls; otherwise the second would see only the room of the
    // name just read.
    DWORD nameSize = static_cast<DWORD>(valueName.size());
    ValueData data;
    DWORD size = 0;
    // The first call has no data buffer and learns the size of the data; the second, with the same
    // index, fetches the data itself.
    LONG status = RegEnumValueA(key.get(), index, valueName.data(), &nameSize, nullptr, &data.type,
                                nullptr, &size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    Check(status, name.display);
    data.bytes.resize(size);
    nameSize = static_cast<DWORD>(valueName.size());
    status = RegEnumValueA(key.get(), index, valueName.data(), &nameSize, nullptr, &data.type,
                           data.bytes.data(), &size);
    Check(status, name.display);
    // An empty name is the key's default value, which ValueLabel expects as null.
    const char* label = nameSize == 0 ? nullptr : valueName.data();
    std::printf("  %s = %s\n", ValueLabel(label).c_str(),
                FormatData(data.type, data.bytes).c_str());
  }
  std::vector<char> subkey(16384);
  for (DWORD index = 0;; ++index) {
    DWORD size = static_cast<DWORD>(subkey.size());
    LONG status =
        RegEnumKeyExA(key.get(), index, subkey.data(), &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    Check(status, name.display);
    // The backslash at the end tells a subkey from a value in the listing.
    std::printf("  %s\\\n", subkey.data());
  }
  return 0;
}

// Prints the data alone, without the name, so for sz and dword the line can be given to set again
// as it is.
int Get(const KeyName& name, const char* value) {
  OpenedKey key(name);
  ValueData data = QueryValue(name, key.get(), value);
  std::printf("%s\n", FormatData(data.type, data.bytes).c_str());
  return 0;
}

int Set(const KeyName& name, const char* value, const ValueData& data) {
  HKEY key = nullptr;
  // RegCreateKeyExA opens the key when it exists and creates it when it does not, so set needs no
  // separate test for a missing key.
  Check(RegCreateKeyExA(HKEY_CURRENT_USER, name.subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr),
        name.display);
  LONG status = RegSetValueExA(key, value, 0, data.type, data.bytes.data(),
                               static_cast<DWORD>(data.bytes.size()));
  // The key is closed before the status is checked, because Check may end the program; the status
  // was saved for that reason.
  RegCloseKey(key);
  Check(status, "setting " + ValueLabel(value) + " in " + name.display);
  return 0;
}

int DeleteValue(const KeyName& name, const char* value) {
  OpenedKey key(name);
  LONG status = RegDeleteValueA(key.get(), value);
  // Tested ahead of Check so that the message names the missing value; other failures get the
  // general wording.
  if (status == ERROR_FILE_NOT_FOUND) {
    Exit(kExitNotFound, "no value " + ValueLabel(value) + " in " + name.display);
  }
  Check(status, "deleting " + ValueLabel(value) + " in " + name.display);
  return 0;
}

int DeleteKey(const KeyName& name) {
  if (name.subKey.find_first_not_of('\\') == std::string::npos) {
    Exit(kExitBadArgument, "HKEY_CURRENT_USER itself cannot be deleted");
  }
  LONG status = RegDeleteKeyA(HKEY_CURRENT_USER, name.subKey.c_str());
  if (status == ERROR_FILE_NOT_FOUND) Exit(kExitNotFound, "no key " + name.display);
  Check(status, "deleting " + name.display);
  return 0;
}

[[noreturn]] void BadUsage(const std::string& message) {
  Exit(kExitBadArgument, message + " (lumoreg --help tells more)");
}

}  // namespace

// The views in args point into argv, which lasts for the whole run. They begin after the program's
// name, so args[2] and argv[3] are the same word; ValueName is given the argv form because the
// registry calls need text that ends in a zero.
int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) BadUsage("a command is needed");
  std::string_view command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  size_t operands = args.size() - 1;
  if (command == "list") {
    if (operands > 1) BadUsage("list takes at most KEY");
    // The absence of an operand, not the key's name, marks the settings key: typing that same key
    // in full makes a missing key an error.
    return List(ParseKey(operands == 1 ? args[1] : kSettingsKey), operands == 0);
  }
  if (command == "get") {
    if (operands != 2) BadUsage("get takes KEY VALUE");
    return Get(ParseKey(args[1]), ValueName(argv[3]));
  }
  if (command == "set") {
    if (operands != 3) BadUsage("set takes KEY VALUE sz:TEXT|dword:NUMBER");
    // Parsed in a statement of its own, so a bad key is reported before bad data; as arguments of
    // one call the two could run in either order.
    KeyName key = ParseKey(args[1]);
    return Set(key, ValueName(argv[3]), ParseData(args[3]));
  }
  if (command == "delete") {
    if (operands < 1 || operands > 2) BadUsage("delete takes KEY [VALUE]");
    KeyName key = ParseKey(args[1]);
    // The number of operands alone decides between one value and the whole key, so "delete KEY @"
    // removes just the default value.
    return operands == 2 ? DeleteValue(key, ValueName(argv[3])) : DeleteKey(key);
  }
  BadUsage("unknown command " + std::string(command));
}
