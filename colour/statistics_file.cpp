/*
 * Logs phase means, deviations, brightness and black as comma-separated lines, paced by the
 * caller's interval. RecordSpectrumLine turns local time into a slot number and writes only when
 * it differs from the last one. The first recording creates the file with its header, and data
 * lines are appended. The file is opened and closed around each write, so only the start time and
 * last slot persist between calls.
 */
#include "colour/statistics_file.h"

#include <cstdio>
#include <cstring>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/handles.h"
#include "platform/base/message_box.h"

namespace lumo::colour {
namespace {

// Shared by every engine of the process and never reset, so re-enabling never repeats the header.
int32_t gStartTime = 0;
int32_t gLastSlot = -1;

constexpr char kHeader[] =
    "ave.p00,ave.p01,ave.p10,ave.p11,var.p00,var.p01,var.p10,var.p11,mean,ob\r\n";

// Calendar time in whole seconds, from the platform's local time (so a test clock drives it).
int32_t NowSeconds() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  // Days since 1970-01-01 of the civil date (proleptic Gregorian).
  const int64_t y = int64_t{t.wYear} - (t.wMonth <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t month = t.wMonth;
  // The year is counted from March so that the leap day falls last: 1 March is day 0 and 1 January
  // day 306.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + t.wDay - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const int64_t days = era * 146097 + dayOfEra - 719468;
  return static_cast<int32_t>(days * 86400 + t.wHour * 3600 + t.wMinute * 60 + t.wSecond);
}

bool WriteText(const char* fileName, DWORD disposition, const char* text, DWORD length) {
  HANDLE file = CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  // OPEN_ALWAYS keeps the contents but starts at offset 0; without this move a line would
  // overwrite the header.
  if (disposition == OPEN_ALWAYS) {
    ok = SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER;
  }
  DWORD written = 0;
  ok = ok && WriteFile(file, text, length, &written, nullptr) && written == length;
  // CloseHandle stands first so that the handle is released after a failed write too.
  ok = CloseHandle(file) && ok;
  return ok;
}

}  // namespace

bool SpectrumParamsValid(const SpectrumCheckParams& params) {
  if (params.Enabled == 0) return true;
  // The name is later passed on as a C string, so its terminator must lie inside the array.
  return std::memchr(params.FileName, '\0', sizeof(params.FileName)) != nullptr;
}

bool RecordSpectrumLine(const SpectrumCheckParams& params, const PhaseStatistics& statistics) {
  if (params.Enabled == 0) return true;
  const int32_t now = NowSeconds();
  // An interval of 0 cannot divide; it is taken as the shortest interval.
  const int32_t interval = params.IntervalSeconds == 0 ? 1 : params.IntervalSeconds;
  const int32_t slot = static_cast<int32_t>((int64_t{now} - gStartTime) / interval);
  if (slot == gLastSlot) return true;
  // Set before writing, so a failed write is not retried within the same slot.
  gLastSlot = slot;

  if (gStartTime == 0) {
    gStartTime = now;
    if (!WriteText(params.FileName, CREATE_ALWAYS, kHeader, sizeof(kHeader) - 1)) return false;
  }
  // Ten values of up to 11 characters, nine commas, the line end and the zero need 122 bytes.
  char line[160];
  const PhaseStatistics& s = statistics;
  const int length =
      std::snprintf(line, sizeof(line), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\r\n", s.mean[0], s.mean[1],
                    s.mean[2], s.mean[3], s.deviation[0], s.deviation[1], s.deviation[2],
                    s.deviation[3], s.brightness, s.black);
  if (!WriteText(params.FileName, OPEN_ALWAYS, line, static_cast<DWORD>(length))) return false;
  Beep(660, 100);
  return true;
}

}  // namespace lumo::colour
