/*
 * Checks the registry calls and the text file that keeps HKEY_CURRENT_USER. The first group feeds
 * text straight to ParseHive and WriteHive; the second goes through the Reg calls with a temporary
 * home folder for each test. Keys are opened with Key, written with SetBytes or SetDword and read
 * with Query or QueryDword, and many tests then look at the file itself. Pointing LUMO_HOME at a
 * copy of the file makes the calls read it afresh, which shows what the text alone preserves.
 */
#include "platform/base/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/faults.h"
#include "platform/base/files.h"
#include "platform/base/hive.h"
#include "platform/base/hive_file.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using lumo::base::Hive;
using lumo::base::HiveKey;
using lumo::base::HiveValue;
using lumo::base::ParseHive;
using lumo::base::WriteHive;
using lumo::test::ScopedEnv;
using lumo::test::ScopedLumoHome;
using lumo::test::TempDir;

constexpr const char* kLumoKey = "SOFTWARE\\Orvik\\Lumo";

// A file that cannot be opened gives an empty text, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, std::string_view text) {
  // The stream is a temporary, so the file is written out and closed by the time the function
  // returns.
  std::ofstream(path, std::ios::binary) << text;
}

// A terminating NUL is included only when the view's length counts it, which is why tests pass
// lengths such as 5 for "Full\0".
std::vector<BYTE> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// An open key that closes itself.
class Key {
 public:
  // Creates the key when it is missing. A failure does not throw; it is kept in status(), which
  // tests check where it matters, and disposition() tells a new key from an existing one.
  explicit Key(const char* path = kLumoKey, HKEY parent = HKEY_CURRENT_USER) {
    status_ = RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key_, &disposition_);
  }
  ~Key() {
    // After a failed create there may be no handle to close.
    if (key_ != nullptr) RegCloseKey(key_);
  }
  // A copy would close the same handle a second time.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }
  LONG status() const { return status_; }
  DWORD disposition() const { return disposition_; }

 private:
  HKEY key_ = nullptr;
  LONG status_;
  DWORD disposition_ = 0;
};

LONG SetBytes(HKEY key, const char* name, DWORD type, const std::vector<BYTE>& data) {
  return RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

LONG SetDword(HKEY key, const char* name, DWORD number) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
}

// The outcome of one Query: data is filled only if the value was found.
struct Read {
  LONG status = 0;
  DWORD type = 0;
  std::vector<BYTE> data;
};

Read Query(HKEY key, const char* name) {
  Read read;
  DWORD size = 0;
  // The first call passes no buffer and only learns the type and size; the second fetches the
  // data. The last resize cuts the vector to the size the second call reported.
  read.status = RegQueryValueExA(key, name, nullptr, &read.type, nullptr, &size);
  if (read.status != ERROR_SUCCESS) return read;
  read.data.resize(size);
  read.status = RegQueryValueExA(key, name, nullptr, &read.type, read.data.data(), &size);
  read.data.resize(size);
  return read;
}

// Opens the key by path on each call, so the answer reflects the registry as it is now and not an
// older handle. A missing key and a missing value both give nullopt.
std::optional<DWORD> QueryDword(const char* path, const char* name) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD value = 0;
  DWORD size = sizeof value;
  LONG status =
      RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

std::vector<std::string> AsideFiles(const fs::path& home) {
  std::vector<std::string> names;
  // The order of a directory listing is unspecified, so a caller that compares several names has
  // to sort them.
  for (const auto& entry : fs::directory_iterator(home)) {
    std::string name = entry.path().filename().string();
    // rfind with position 0 can only match at the start, which makes this a test for the prefix.
    if (name.rfind("HKCU.reg.corrupt-", 0) == 0) names.push_back(name);
  }
  return names;
}

// ---- the text of the hive file ----

TEST(HiveText, ReadsEveryFormItWrites) {
  // The text mixes both kinds of line end, and the second key line spells the path in lower case.
  // It must still lead to the Lumo key made by the first one.
  const std::string text =
      "REGEDIT4\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo]\r\n"
      "\"Display Size\"=\"Full\"\r\n"
      "\"Path\"=\"C:\\\\Lumo \\\"one\\\"\"\r\n"
      "\"Gamma\"=dword:00000016\r\n"
      "@=\"default\"\r\n"
      "\"Name\"=\"\x83\x8b\x83\x82\"\r\n"
      "\"Blob\"=hex:01,02,\\\r\n"
      "  ff\r\n"
      "\"Odd\"=hex(7):61,00,00\r\n"
      "\r\n"
      "[hkey_current_user\\software\\orvik\\lumo\\USB]\n"
      "\"Mode\"=dword:1\n";
  lumo::base::HiveParseResult parsed = ParseHive(text);
  ASSERT_TRUE(parsed.hive) << parsed.error;
  const HiveKey* lumo = parsed.hive->Find({"software", "ORVIK", "Lumo"});
  ASSERT_NE(lumo, nullptr);

  struct Expected {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // Quoted texts gain a terminator, so "Full" becomes 5 bytes. dword:00000016 is hexadecimal and
  // is stored with its lowest byte first, as 16 00 00 00. The backslash joins the two lines of
  // Blob into 01 02 ff.
  const Expected expected[] = {
      {"display size", REG_SZ, Bytes(std::string_view("Full\0", 5))},
      {"Path", REG_SZ, Bytes(std::string_view("C:\\Lumo \"one\"\0", 14))},
      {"Gamma", REG_DWORD, {0x16, 0, 0, 0}},
      {"", REG_SZ, Bytes(std::string_view("default\0", 8))},
      {"Name", REG_SZ, {0x83, 0x8b, 0x83, 0x82, 0}},
      {"Blob", REG_BINARY, {0x01, 0x02, 0xff}},
      {"Odd", 7, {0x61, 0, 0}},
  };
  for (const Expected& e : expected) {
    const HiveValue* value = lumo->FindValue(e.name);
    ASSERT_NE(value, nullptr) << e.name;
    EXPECT_EQ(value->type, e.type) << e.name;
    EXPECT_EQ(value->data, e.data) << e.name;
  }
  const HiveKey* usb = lumo->FindSubkey("usb");
  ASSERT_NE(usb, nullptr);
  // Lookup ignores case, while the key keeps the spelling it was made with.
  EXPECT_EQ(usb->name(), "USB");
  ASSERT_NE(usb->FindValue("Mode"), nullptr);

  // What is written reads back to the same tree, and writing that again gives the same text.
  std::string written = WriteHive(*parsed.hive);
  lumo::base::HiveParseResult again = ParseHive(written);
  ASSERT_TRUE(again.hive) << again.error;
  // Comparing the second text with the first checks the whole tree at once, including the order of
  // its keys and values.
  EXPECT_EQ(WriteHive(*again.hive), written);
  EXPECT_NE(written.find("\"Path\"=\"C:\\\\Lumo \\\"one\\\"\"\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\"Odd\"=hex(7):61,00,00\n"), std::string::npos) << written;
}

TEST(HiveText, WritesKeysInFullAndValuesInRegeditForm) {
  Hive hive;
  HiveKey& lumo = hive.Create({"SOFTWARE", "Orvik", "Lumo"}, nullptr);
  lumo.SetValue("Gamma", REG_DWORD, {0x16, 0, 0, 0});
  lumo.SetValue("Zoom", REG_SZ, Bytes("true"));   // stored without terminator
  lumo.SetValue("Lines", REG_SZ, Bytes("a\nb"));  // cannot be a quoted text
  // A REG_DWORD with 2 bytes does not fit the dword form, which stands for four. It is written as
  // hex(4), where 4 is the type's number, so both the type and the odd length survive.
  lumo.SetValue("Short", REG_DWORD, {1, 2});
  lumo.SetValue("Long", REG_BINARY, std::vector<BYTE>(40, 0xab));
  std::string text = WriteHive(hive);

  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
  EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo]\n\"Gamma\"=dword:00000016\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"Zoom\"=\"true\"\n"), std::string::npos) << text;
  // The file is read line by line, so a text with a line break goes out as hex(1), the number of
  // REG_SZ.
  EXPECT_NE(text.find("=hex(1):61,0a,62\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Short\"=hex(4):01,02\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::istringstream lines(text);
  // The 40 bytes of "Long" take about 3 characters each, some 120 in all, so they must be split
  // over continued lines to stay within 80.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;

  lumo::base::HiveParseResult parsed = ParseHive(text);
  ASSERT_TRUE(parsed.hive) << parsed.error;
  const HiveKey* back = parsed.hive->Find({"SOFTWARE", "Orvik", "Lumo"});
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->FindValue("Long")->data, std::vector<BYTE>(40, 0xab));
  EXPECT_EQ(back->FindValue("Lines")->data, Bytes("a\nb"));
}

TEST(HiveText, LeavesOutWhatDoesNotParseAndSaysWhere) {
  struct Case {
    const char* text;
    const char* where;
  };
  // Each text has one bad line, counted from 1 with REGEDIT4 as the first. Among them are a value
  // before any key, a root that only begins like the right one, nine hexadecimal digits where 32
  // bits hold eight, a continuation with nothing after it, and the `=-` that deletes a value in
  // regedit files.
  const Case cases[] = {
      {"REGEDIT4\n\"a\"=\"b\"\n", "line 2"},
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n", "line 2"},
      {"REGEDIT4\n[HKEY_CURRENT_USERS]\n", "line 2"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a\n", "line 2"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"a\"=\"unterminated\n", "line 3"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"a\"=\"x\\\"\n", "line 3"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"a\"=dword:123456789\n", "line 3"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"a\"=dword:\n", "line 3"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"a\"=hex:1g\n", "line 3"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"a\"=hex:01,\\\n", "line 3"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"a\"=-\n", "line 3"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"a\"=\"b\" junk\n", "line 3"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\nGamma=dword:1\n", "line 3"},
  };
  for (const Case& c : cases) {
    lumo::base::HiveParseResult parsed = ParseHive(c.text);
    ASSERT_TRUE(parsed.hive) << c.text;
    EXPECT_EQ(parsed.badLines, 1) << c.text;
    EXPECT_EQ(parsed.error.rfind(c.where, 0), 0u) << c.text << " -> " << parsed.error;
    const HiveKey* a = parsed.hive->Find({"a"});
    // When the key line itself was bad there is no key; when a value line was bad the key exists
    // but stays empty. Both count as left out.
    EXPECT_TRUE(a == nullptr || a->values().empty()) << c.text;
  }
  lumo::base::HiveParseResult withNul =
      ParseHive(std::string("REGEDIT4\n[HKEY_CURRENT_USER\\a\0b]\n", 30));
  ASSERT_TRUE(withNul.hive);
  EXPECT_EQ(withNul.badLines, 1);
  std::string deep = "REGEDIT4\n[HKEY_CURRENT_USER";
  // A path of 600 levels costs a single bad line, so the parser's limit on depth lies below that.
  for (int i = 0; i < 600; ++i) deep += "\\k";
  EXPECT_EQ(ParseHive(deep + "]\n").badLines, 1);
  EXPECT_TRUE(ParseHive("").hive);  // an empty file is an empty registry
  EXPECT_EQ(ParseHive("").badLines, 0);
  // A wrong first line rejects the whole text and gives no hive, unlike a bad line further down.
  // The last string needs its explicit length: without it, construction would stop at the leading
  // NUL and leave an empty text, which is accepted.
  for (const std::string& foreign :
       {std::string("REGEDIT5\n"), std::string("not a registry at all"),
        std::string("\0REGEDIT4\n", 10)}) {
    lumo::base::HiveParseResult parsed = ParseHive(foreign);
    EXPECT_FALSE(parsed.hive) << foreign;
    EXPECT_EQ(parsed.error.rfind("line 1", 0), 0u) << parsed.error;
  }
}

// One bad line costs that line alone; a bad key line also the values below it, which belong to
// no key that can be named, and never are they taken for another key's.
TEST(HiveText, KeepsEverythingAroundABadLine) {
  const std::string text =
      "REGEDIT4\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo]\n"
      "\"Gamma\"=dword:00000016\n"
      "Zoom=true\n"
      "\"Red\"=dword:00000005\n"
      "\"Blob\"=hex:01,02,\\\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo\\USB]\n"
      "\"TransMode\"=dword:00000000\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
      "\"Stray\"=dword:00000001\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo\\TWAIN_32]\n"
      "\"Timer\"=dword:00000003\n";
  lumo::base::HiveParseResult parsed = ParseHive(text);
  ASSERT_TRUE(parsed.hive);
  // The bad lines are 4, 6, 9 and 10. Blob ends in a backslash, but the line after it is a key
  // line; that line must open the USB key and not be swallowed as more data.
  EXPECT_EQ(parsed.badLines, 4);  // Zoom, the cut-off Blob, the foreign key and its value
  EXPECT_EQ(parsed.error.rfind("line 4", 0), 0u) << parsed.error;
  const HiveKey* lumo = parsed.hive->Find({"SOFTWARE", "Orvik", "Lumo"});
  ASSERT_NE(lumo, nullptr);
  // Gamma and Red remain. Red stands after the bad Zoom line, which shows that reading goes on in
  // the same key.
  EXPECT_EQ(lumo->values().size(), 2u);
  EXPECT_NE(lumo->FindValue("Gamma"), nullptr);
  EXPECT_NE(lumo->FindValue("Red"), nullptr);
  const HiveKey* usb = lumo->FindSubkey("USB");
  ASSERT_NE(usb, nullptr);
  EXPECT_NE(usb->FindValue("TransMode"), nullptr);
  // USB was the last good key before the foreign one, so a parser that merely skipped the foreign
  // key line would put Stray here.
  EXPECT_EQ(usb->FindValue("Stray"), nullptr);
  const HiveKey* twain = lumo->FindSubkey("TWAIN_32");
  ASSERT_NE(twain, nullptr);
  EXPECT_EQ(twain->values().size(), 1u);
  // What is kept writes out whole.
  EXPECT_EQ(ParseHive(WriteHive(*parsed.hive)).badLines, 0);
}

// ---- the registry calls ----

class RegistryTest : public ::testing::Test {
 protected:
  // The framework builds a new fixture for each test, so every test starts with a home of its own.
  ScopedLumoHome home_;
};

TEST_F(RegistryTest, SetValueCreatesTheHiveFileInTheHome) {
  Key key;
  ASSERT_EQ(key.status(), ERROR_SUCCESS);
  EXPECT_EQ(key.disposition(), REG_CREATED_NEW_KEY);
  ASSERT_EQ(SetDword(key.get(), "Gamma", 22), ERROR_SUCCESS);
  // The file is read while the key is still open: a value reaches the disk when it is set, not
  // when the key is closed. 22 appears as 00000016.
  std::string text = ReadFile(home_.hive());
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo]\n\"Gamma\"=dword:00000016\n"),
            std::string::npos)
      << text;
  Key again;
  // The key is opened a second time while the first handle is still in use.
  EXPECT_EQ(again.disposition(), REG_OPENED_EXISTING_KEY);
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
  {
    Key key("Software\\Orvik\\Lumo");
    ASSERT_EQ(SetDword(key.get(), "Gamma", 1), ERROR_SUCCESS);
    // The second name differs only in case, so this overwrites Gamma and adds no second value.
    ASSERT_EQ(SetDword(key.get(), "GAMMA", 2), ERROR_SUCCESS);
  }
  EXPECT_EQ(QueryDword("SOFTWARE\\ORVIK\\lumo", "gamma"), 2u);
  Key key;
  char name[32];
  DWORD size = sizeof name;
  ASSERT_EQ(RegEnumValueA(key.get(), 0, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_STREQ(name, "Gamma");
  // On the way in, size is the room in the buffer with the terminator; on the way out it is the
  // length without it, 5 for "Gamma".
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(RegEnumValueA(key.get(), 1, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  std::string text = ReadFile(home_.hive());
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Orvik\\Lumo]"), std::string::npos) << text;
  EXPECT_EQ(text.find("GAMMA"), std::string::npos) << text;
}

TEST_F(RegistryTest, TextsReadBackWithTheirTerminatorHoweverStored) {
  Key key;
  ASSERT_EQ(SetBytes(key.get(), "Without", REG_SZ, Bytes("FAST16")), ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(key.get(), "With", REG_SZ, Bytes(std::string_view("FAST16\0", 7))),
            ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(key.get(), "Empty", REG_SZ, {}), ERROR_SUCCESS);
  const std::vector<BYTE> fast16 = Bytes(std::string_view("FAST16\0", 7));
  // One value was stored as 6 bytes and the other as 7 with a terminator, and callers must not be
  // able to tell them apart. Both therefore report 7.
  for (const char* name : {"Without", "With"}) {
    SCOPED_TRACE(name);
    // Size alone.
    DWORD type = 0;
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExA(key.get(), name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 7u);
    // Too small a buffer, even one that holds the characters alone: the size needed, the
    // caller's preset text untouched.
    char buffer[64] = "Full";
    // Six bytes would hold FAST16 but not its terminator. Handing that out would give the caller
    // an unterminated text, so it counts as too small.
    size = 6;
    EXPECT_EQ(
        RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(buffer, "Full");
    // Enough room.
    size = sizeof buffer;
    ASSERT_EQ(
        RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(buffer, "FAST16");
  }
  Read empty = Query(key.get(), "Empty");
  // A text stored with no bytes at all still reads as one terminator.
  EXPECT_EQ(empty.data, std::vector<BYTE>{0});

  // The same after the values went through the file.
  TempDir other;
  // The copy lies at a path these calls have not read yet, so the values below must come from the
  // text and not from memory.
  fs::copy_file(home_.hive(), other.path() / "HKCU.reg");
  ScopedEnv moved("LUMO_HOME", other.str().c_str());
  Key reread;
  EXPECT_EQ(Query(reread.get(), "Without").data, fast16);
  EXPECT_EQ(Query(reread.get(), "With").data, fast16);
  EXPECT_EQ(Query(reread.get(), "Empty").data, std::vector<BYTE>{0});
}

TEST_F(RegistryTest, EveryTypeSurvivesTheFile) {
  // The list leans on values that the quoted and dword forms cannot carry, such as line breaks, an
  // inner NUL, a one-byte number and a type number with no name. The texts here already end in
  // NUL, so what is read can be compared directly with what was stored.
  const std::vector<HiveValue> values = {
      {"Text", REG_SZ, Bytes(std::string_view("caf\xe9 \x83\x8b \"q\" \\\0", 14))},
      {"Lines", REG_SZ, Bytes(std::string_view("one\r\ntwo\0", 9))},
      {"Inner nul", REG_SZ, Bytes(std::string_view("a\0b\0", 4))},
      {"Number", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {"Short number", REG_DWORD, {0x01}},
      {"Blob", REG_BINARY, std::vector<BYTE>(100, 0x5a)},
      {"Nothing", REG_NONE, {}},
      {"Big type", 0x12345678, {1, 2, 3}},
      {"", REG_SZ, Bytes(std::string_view("default\0", 8))},
  };
  {
    // The block closes this key before the home changes; the reads below use one opened from the
    // copied file.
    Key key;
    for (const HiveValue& v : values) {
      ASSERT_EQ(SetBytes(key.get(), v.name.c_str(), v.type, v.data), ERROR_SUCCESS) << v.name;
    }
  }
  TempDir other;
  fs::copy_file(home_.hive(), other.path() / "HKCU.reg");
  ScopedEnv moved("LUMO_HOME", other.str().c_str());
  Key key;
  for (const HiveValue& v : values) {
    Read read = Query(key.get(), v.name.c_str());
    ASSERT_EQ(read.status, ERROR_SUCCESS) << v.name;
    EXPECT_EQ(read.type, v.type) << v.name;
    EXPECT_EQ(read.data, v.data) << v.name;
  }
  // Null and "" both name the default value.
  EXPECT_EQ(Query(key.get(), nullptr).data, Bytes(std::string_view("default\0", 8)));
}

TEST_F(RegistryTest, MissingKeysAndValuesLeaveTheCallersDefault) {
  // Preset to something other than null, so the check below proves that a failed open clears the
  // caller's handle.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kLumoKey, 0, KEY_ALL_ACCESS, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_FALSE(fs::exists(home_.path() / "HKCU.reg"));  // reading writes nothing

  Key lumo;
  // The number plays the part of a caller's default: a query for a missing value must leave the
  // buffer as it was.
  DWORD gamma = 18;
  DWORD size = sizeof gamma;
  DWORD type = 99;
  EXPECT_EQ(
      RegQueryValueExA(lumo.get(), "Gamma", nullptr, &type, reinterpret_cast<BYTE*>(&gamma), &size),
      ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(gamma, 18u);
  // Each output is optional. With none given, the call still answers whether the default value
  // exists.
  EXPECT_EQ(RegQueryValueExA(lumo.get(), nullptr, nullptr, nullptr, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(lumo.get(), "Gamma"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Nobody"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DeletingAKeyDeletesItsSubtreeAndItsOpenHandles) {
  Key lumo;
  Key usb("SOFTWARE\\Orvik\\Lumo\\USB");
  // The path is relative to the open USB key and creates both levels in one call.
  Key deeper("Deeper\\Still", usb.get());
  ASSERT_EQ(SetDword(deeper.get(), "x", 1), ERROR_SUCCESS);
  Key sibling("SOFTWARE\\Orvik\\Other");
  ASSERT_EQ(SetDword(sibling.get(), "kept", 1), ERROR_SUCCESS);

  // Open handles do not prevent the deletion, and the path matches although its case differs.
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "software\\orvik\\LUMO"), ERROR_SUCCESS);
  HKEY gone;
  EXPECT_EQ(
      RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Lumo\\USB\\Deeper", 0, KEY_READ, &gone),
      ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QueryDword("SOFTWARE\\Orvik\\Other", "kept"), 1u);
  EXPECT_EQ(ReadFile(home_.hive()).find("Lumo"), std::string::npos);

  // These handles were opened at three depths of the deleted tree. They are still open, so the
  // error is ERROR_KEY_DELETED and not ERROR_INVALID_HANDLE, which is for handles that were closed
  // or never given out.
  for (HKEY open : {lumo.get(), usb.get(), deeper.get()}) {
    EXPECT_EQ(SetDword(open, "x", 2), ERROR_KEY_DELETED);
    EXPECT_EQ(Query(open, "x").status, ERROR_KEY_DELETED);
  }
  HKEY child;
  EXPECT_EQ(
      RegCreateKeyExA(usb.get(), "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
      ERROR_KEY_DELETED);
  // A key of the same name made again is a new key: old handles stay deleted.
  Key recreated;
  ASSERT_EQ(recreated.disposition(), REG_CREATED_NEW_KEY);
  // The old handle is tied to the deleted key and not to its path, so a new key of the same name
  // does not bring it back to life.
  EXPECT_EQ(SetDword(lumo.get(), "x", 3), ERROR_KEY_DELETED);
  EXPECT_EQ(SetDword(recreated.get(), "x", 3), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, HandlesAreCheckedAndNeverReusedWhileOpen) {
  Key a;
  Key b;
  EXPECT_NE(a.get(), b.get());
  EXPECT_NE(a.get(), HKEY_CURRENT_USER);
  HKEY c;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kLumoKey, 0, KEY_READ, &c), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(c), ERROR_SUCCESS);
  // No key is opened after the first close, so the old handle value cannot have been given to
  // another key in between.
  EXPECT_EQ(RegCloseKey(c), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(c, "x", 1), ERROR_INVALID_HANDLE);
  HKEY bogus = reinterpret_cast<HKEY>(0x12345);
  EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Query(bogus, "x").status, ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  // A predefined root is always accepted, unlike null or an invented value.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, OnlyTheCurrentUserIsKept) {
  HKEY key;
  // Reading another root reports a missing key, which callers answer with their defaults, while
  // writing to it is refused outright. Neither may create the file.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetDword(HKEY_CLASSES_ROOT, "x", 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE"), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(fs::exists(home_.hive()));
}

TEST_F(RegistryTest, BadArgumentsGiveErrorsNotCrashes) {
  Key key;
  DWORD size = 4;
  BYTE data[4];
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kLumoKey, 0, KEY_READ, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, kLumoKey, 0, nullptr, 0, 0, nullptr, nullptr, nullptr),
      ERROR_INVALID_PARAMETER);
  // A buffer without a size is refused, since the call could not know how much it may write.
  EXPECT_EQ(RegQueryValueExA(key.get(), "x", nullptr, nullptr, data, nullptr),
            ERROR_INVALID_PARAMETER);
  // Null data is an error only together with a length; a length of 0 is accepted further down.
  EXPECT_EQ(RegSetValueExA(key.get(), "x", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  // Names and key paths with line breaks are refused when they are set, because the file keeps
  // each name within one line.
  EXPECT_EQ(RegSetValueExA(key.get(), "two\nlines", 0, REG_BINARY, data, 4),
            ERROR_INVALID_PARAMETER);
  HKEY bad;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "a\rb", 0, nullptr, 0, 0, nullptr, &bad, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKeyA(key.get(), nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegEnumKeyExA(key.get(), 0, nullptr, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegEnumValueA(key.get(), 0, reinterpret_cast<char*>(data), nullptr, nullptr, nullptr,
                          nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
  // An empty value is fine.
  EXPECT_EQ(RegSetValueExA(key.get(), "empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
}

TEST_F(RegistryTest, EnumeratesSubkeysByNameAndValuesInOrder) {
  Key lumo;
  // Each of these temporaries creates its subkey and closes the handle at the end of the
  // statement; the subkey itself remains.
  Key("TWAIN_32", lumo.get());
  Key("usb", lumo.get());
  Key("Alpha", lumo.get());
  std::vector<std::string> names;
  char name[16];
  for (DWORD i = 0;; ++i) {
    // The call overwrites size with the length of the name, so it has to be set to the full room
    // again in each round. The class and time start with junk to show that the call fills them in.
    DWORD size = sizeof name;
    char keyClass[8] = "junk";
    DWORD classSize = sizeof keyClass;
    FILETIME time{1, 1};
    LONG status = RegEnumKeyExA(lumo.get(), i, name, &size, nullptr, keyClass, &classSize, &time);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(size, strlen(name));
    EXPECT_STREQ(keyClass, "");
    EXPECT_EQ(time.dwLowDateTime, 0u);
    names.push_back(name);
  }
  // The subkeys were made in the order TWAIN_32, usb, Alpha, so this result is sorted and not the
  // order of creation.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "TWAIN_32", "usb"}));
  DWORD small = 8;  // "TWAIN_32" needs 9 with its terminator
  EXPECT_EQ(RegEnumKeyExA(lumo.get(), 1, name, &small, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  EXPECT_EQ(small, 9u);

  // Values keep the order in which they were first set, so index 0 is Zoom although Alpha sorts
  // before it.
  ASSERT_EQ(SetDword(lumo.get(), "Zoom", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(lumo.get(), "Alpha", 2), ERROR_SUCCESS);
  DWORD size = sizeof name;
  DWORD value = 0;
  DWORD valueSize = 4;
  DWORD type = 0;
  ASSERT_EQ(RegEnumValueA(lumo.get(), 0, name, &size, nullptr, &type,
                          reinterpret_cast<BYTE*>(&value), &valueSize),
            ERROR_SUCCESS);
  EXPECT_STREQ(name, "Zoom");
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 1u);
}

fs::perms ModeOf(const fs::path& path) { return fs::status(path).permissions(); }

// A bad line is left out of what is read, and the file stays as it is until something is
// written; then a copy of it, with the file's own mode, is kept beside it first.
TEST_F(RegistryTest, ABadLineIsLeftOutAndTheFileKeptAsideBeforeItIsWritten) {
  const std::string broken =
      "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo]\n\"Gamma\"=dword:00000016\n"
      "Zoom=true\n";
  WriteFile(home_.hive(), broken);
  // Group read without any right for others is set on purpose, to see that mode carried over both
  // to the copy and to the rewritten file.
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(home_.hive(), mode);

  testing::internal::CaptureStderr();
  EXPECT_EQ(QueryDword(kLumoKey, "Gamma"), 0x16u);
  std::string report = testing::internal::GetCapturedStderr();
  // The report names the line of Zoom, the fourth counted with the header, and comes from a plain
  // read.
  EXPECT_NE(report.find("line 4"), std::string::npos) << report;
  EXPECT_TRUE(AsideFiles(home_.path()).empty()) << "reading moved the file";
  EXPECT_EQ(ReadFile(home_.hive()), broken);

  testing::internal::CaptureStderr();
  Key key;
  // The first write saves the old file under a new name and tells the user that name on standard
  // error.
  ASSERT_EQ(SetDword(key.get(), "Brightness", 3), ERROR_SUCCESS);
  report = testing::internal::GetCapturedStderr();
  std::vector<std::string> aside = AsideFiles(home_.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(report.find(aside[0]), std::string::npos) << report;
  EXPECT_EQ(ReadFile(home_.path() / aside[0]), broken);
  EXPECT_EQ(ModeOf(home_.path() / aside[0]), mode);
  EXPECT_EQ(ModeOf(home_.hive()), mode);
  EXPECT_EQ(QueryDword(kLumoKey, "Gamma"), 0x16u);
  EXPECT_EQ(QueryDword(kLumoKey, "Brightness"), 3u);
  // The rewritten file holds only what was understood, so the copy is now the only place where the
  // Zoom line survives.
  EXPECT_EQ(ReadFile(home_.hive()).find("Zoom"), std::string::npos);

  // A file that is no registry at all reads as empty; written, it goes beside the first copy,
  // not over it.
  WriteFile(home_.hive(), "not a registry at all");
  testing::internal::CaptureStderr();
  EXPECT_EQ(QueryDword(kLumoKey, "Gamma"), std::nullopt);
  EXPECT_EQ(ReadFile(home_.hive()), "not a registry at all");
  Key again;
  ASSERT_EQ(SetDword(again.get(), "Gamma", 21), ERROR_SUCCESS);
  testing::internal::GetCapturedStderr();
  aside = AsideFiles(home_.path());
  // Sorting puts the copies in the order they were made only as long as a later copy gets a name
  // that sorts after an earlier one. The two checks of contents below depend on that.
  std::sort(aside.begin(), aside.end());
  ASSERT_EQ(aside.size(), 2u);
  EXPECT_EQ(ReadFile(home_.path() / aside[0]), broken);
  EXPECT_EQ(ReadFile(home_.path() / aside[1]), "not a registry at all");
  EXPECT_EQ(QueryDword(kLumoKey, "Gamma"), 21u);
}

// Without a copy kept aside the file is not written over.
TEST_F(RegistryTest, AFileThatCannotBeKeptAsideIsNotWritten) {
  const std::string broken = "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo]\nGamma=1\n";
  WriteFile(home_.hive(), broken);
  // The pattern matches the name of the copy and not the hive itself, so reading still works and
  // only the saving aside fails.
  lumo::base::FailOpenMatching("*HKCU.reg.corrupt-*");
  testing::internal::CaptureStderr();
  // The key line of the broken text is good, so this opens an existing key, and the value set
  // below is what first needs the file written.
  Key key;
  EXPECT_EQ(SetDword(key.get(), "Gamma", 2), ERROR_BADDB);
  const std::string report = testing::internal::GetCapturedStderr();
  lumo::base::FailOpenMatching("");
  EXPECT_NE(report.find("not writing it"), std::string::npos) << report;
  EXPECT_EQ(ReadFile(home_.hive()), broken);
  EXPECT_TRUE(AsideFiles(home_.path()).empty());
}

TEST_F(RegistryTest, SeesWhatAnotherProcessWrote) {
  Key key;
  ASSERT_EQ(SetDword(key.get(), "Gamma", 1), ERROR_SUCCESS);
  // Reading first fills the memory of this process, so a later answer taken from there and not
  // from the file would still be 1.
  EXPECT_EQ(QueryDword(kLumoKey, "Gamma"), 1u);  // now cached

  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child starts with a copy of its parent's memory, cache included, but its changes reach the
  // parent only through the file.
  if (child == 0) {
    HKEY other;
    bool ok = RegOpenKeyExA(HKEY_CURRENT_USER, kLumoKey, 0, KEY_ALL_ACCESS, &other) == 0 &&
              SetDword(other, "Gamma", 2) == 0 && SetDword(other, "Brightness", 3) == 0;
    // Leaves without running the rest of the test or the fixture's destructor, which would
    // otherwise clean up the home that the parent still uses.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(QueryDword(kLumoKey, "Gamma"), 2u);
  EXPECT_EQ(QueryDword(kLumoKey, "Brightness"), 3u);

  // A file replaced by hand, and one removed.
  WriteFile(home_.path() / "new.reg",
            "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo]\n"
            "\"Gamma\"=dword:00000007\n");
  // A rename swaps the whole file in one step and gives the path a different file. Brightness is
  // missing from the new one, so it must vanish and not be merged in from memory.
  fs::rename(home_.path() / "new.reg", home_.hive());
  EXPECT_EQ(QueryDword(kLumoKey, "Gamma"), 7u);
  EXPECT_EQ(QueryDword(kLumoKey, "Brightness"), std::nullopt);
  fs::remove(home_.hive());
  // With the file gone the key no longer exists, so the open handle reports a deleted key and not
  // just a missing value.
  EXPECT_EQ(Query(key.get(), "Gamma").status, ERROR_KEY_DELETED);
}

TEST_F(RegistryTest, ConcurrentWritingProcessesLoseNothing) {
  constexpr int kProcesses = 6;
  constexpr int kValuesEach = 15;
  int start[2];
  // The pipe is a starting signal: no byte is ever written, and the children wait for its end of
  // file.
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // End of file arrives only when every copy of the write end is closed. A child that kept its
      // own would wait for itself forever.
      close(start[1]);
      char go;
      bool ok = read(start[0], &go, 1) == 0;  // all begin when the parent closes the pipe
      for (int v = 0; v < kValuesEach && ok; ++v) {
        HKEY key;
        // Each process writes names of its own, 6 * 15 = 90 in all. A process that saved a tree
        // read before another one's write would drop that value, and the loop at the end would
        // find it missing.
        std::string name = "p" + std::to_string(p) + "v" + std::to_string(v);
        ok = RegCreateKeyExA(HKEY_CURRENT_USER, kLumoKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr) == ERROR_SUCCESS &&
             SetDword(key, name.c_str(), static_cast<DWORD>(p * 100 + v)) == ERROR_SUCCESS &&
             RegCloseKey(key) == ERROR_SUCCESS;
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  close(start[0]);
  // This closes the parent's write end, which lets the children begin.
  close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
  }
  for (int p = 0; p < kProcesses; ++p) {
    for (int v = 0; v < kValuesEach; ++v) {
      std::string name = "p" + std::to_string(p) + "v" + std::to_string(v);
      // The numbers are distinct because v stays below 100: process 5 stores 514 for its value 14,
      // so a mixed-up value would show as well as a lost one.
      EXPECT_EQ(QueryDword(kLumoKey, name.c_str()), static_cast<DWORD>(p * 100 + v)) << name;
    }
  }
}

TEST_F(RegistryTest, ConcurrentThreadsLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kValuesEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int v = 0; v < kValuesEach; ++v) {
        // Each round opens and closes a key of its own, so the table of handles is under the same
        // pressure as the values.
        Key key;
        std::string name = "t" + std::to_string(t) + "v" + std::to_string(v);
        EXPECT_EQ(SetDword(key.get(), name.c_str(), static_cast<DWORD>(v)), ERROR_SUCCESS);
        // The thread must see its own write at once, whatever the others are writing.
        EXPECT_EQ(QueryDword(kLumoKey, name.c_str()), static_cast<DWORD>(v));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  Key key;
  DWORD count = 0;
  char name[16];
  // count serves as the index too, so the loop ends at the first index without a value. size is
  // restored after each round because the call replaces it with the length of the name.
  for (DWORD size = sizeof name; RegEnumValueA(key.get(), count, name, &size, nullptr, nullptr,
                                               nullptr, nullptr) == ERROR_SUCCESS;
       size = sizeof name) {
    ++count;
  }
  // Four threads with 25 values each make 100; fewer would mean a lost write, more a duplicated
  // name.
  EXPECT_EQ(count, static_cast<DWORD>(kThreads * kValuesEach));
}

TEST_F(RegistryTest, AnUnwritableHomeGivesAnError) {
  WriteFile(home_.path() / "plain-file", "x");
  // No folder can be made below an ordinary file. Unlike a folder without write permission, this
  // stops the superuser too, so the test does not depend on who runs it.
  std::string blocked = (home_.path() / "plain-file" / "lumo").string();
  {
    ScopedEnv env("LUMO_HOME", blocked.c_str());
    HKEY key;
    // Creating a key has to write the file and so fails, while the plain open below merely finds
    // no registry and reports a missing key.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kLumoKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_CANTWRITE);
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Gamma", 1), ERROR_CANTWRITE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kLumoKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Gamma").status, ERROR_FILE_NOT_FOUND);
  }
  // The failed write left nothing behind in memory either.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Gamma").status, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "Gamma", 2), ERROR_SUCCESS);
}

TEST_F(RegistryTest, FollowsTheHomeOfTheMoment) {
  TempDir config;
  {
    // A null value removes the variable for the scope, so the folder is chosen from the next one,
    // XDG_CONFIG_HOME, with "lumo" below it.
    ScopedEnv noHome("LUMO_HOME", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", config.str().c_str());
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Where", 1), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(config.path() / "lumo" / "HKCU.reg"));
  }
  {
    ScopedEnv noHome("LUMO_HOME", nullptr);
    // A relative path is passed over, and the choice falls to .config/lumo below HOME. The value 2
    // stored here tells this file from the first, which holds 1.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/is/ignored");
    ScopedEnv home("HOME", config.str().c_str());
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Where", 2), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(config.path() / ".config" / "lumo" / "HKCU.reg"));
  }
  // Both blocks have ended and the fixture's LUMO_HOME applies again, where this value was never
  // written.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Where").status, ERROR_FILE_NOT_FOUND);
  ScopedEnv back("XDG_CONFIG_HOME", config.str().c_str());
  ScopedEnv noHome("LUMO_HOME", nullptr);
  // Back at the first folder the value is 1, as four bytes with the lowest first. A 2 would mean
  // the answer came from the other file or from memory.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Where").data, (std::vector<BYTE>{1, 0, 0, 0}));
}

}  // namespace
