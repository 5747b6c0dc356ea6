// The 21 entries. Each widens its 16-bit arguments, calls the controller or the colour
// separation and narrows what comes back.
#include "bridge/lumothnk.h"
#include "bridge/thread_permission_rule.h"
#include "bridge/thunk_call.h"
#include "colour/lumoclr.h"
#include "controller/lumoplug.h"
#include "controller/transport_entry_points.h"

using lumo::bridge::MappedPointer;
using lumo::bridge::ThunkCall;
using lumo::bridge::WithRecord;

namespace {

// Dialog entries call this inside their ThunkCall, so the handle is translated within the thunk as
// well.
HWND WindowOf(HWND16 window) { return static_cast<HWND>(WOWHandle32(window, WOW_TYPE_HWND)); }

// Serves the three header entries. The header needs no field translation, so the controller works
// directly on the caller's memory, and the mapping lasts until the function has returned.
template <typename Function>
int32_t WithHeader(BITMAPINFOHEADER* header, Function* function) {
  return ThunkCall([&] {
    MappedPointer<BITMAPINFOHEADER> mapped(header);
    return function(mapped.get());
  });
}

// The colour separation's record calls answer 1 to the 16-bit side whatever it said.
template <typename Body>
int32_t AlwaysOne(Body&& body) {
  return ThunkCall([&] {
    body();
    return 1;
  });
}

}  // namespace

// The caller's permission is the starting value. It is replaced by 1 only when the version query
// succeeds and the rule accepts both that version and the current cfa; a failed query leaves it as
// passed.
int32_t LUMOPLUG_MultiThreadControl(int16_t permission) {
  return ThunkCall([&] {
    int32_t value = permission;
    OSVERSIONINFOA version{};
    // GetVersionExA needs the structure's size filled in beforehand and fails without it.
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExA(&version) != FALSE &&
        lumo::bridge::PlatformGrantsThreadPermission(version, cfa)) {
      value = 1;
    }
    // The permission goes by address, while the entry's answer is what the call itself returns.
    return TransDLLSystemInfo(lumo::controller::kRequestThreadPermission, &value);
  });
}

int32_t LUMOPLUG_GetHardwareInformation(char* text, int16_t size) {
  return ThunkCall([&] {
    // The controller clears `size` bytes before it asks: a negative count, widened either way,
    // would name far more than the caller's buffer.
    if (size <= 0) return 0;
    MappedPointer<char> mapped(text);
    // Past the check the size lies between 1 and 32767, so the cast keeps its value. Without the
    // check, -1 would turn into 4294967295.
    return GetHardwareInfo(mapped.get(), static_cast<uint32_t>(size));
  });
}

int32_t LUMOPLUG_GetCCDInformation(int16_t index, SizeTableEntry16* entry) {
  return ThunkCall([&] {
    // The lambda carries the row index along, because WithRecord passes its function nothing but
    // the 32-bit record.
    return WithRecord(entry, [&](SizeTableEntry* wide) { return GetCCDInformation(index, wide); });
  });
}

int32_t LUMOPLUG_GetNumberOfVideoSize() {
  return ThunkCall([] { return GetNumberOfVideoSize(); });
}

int32_t LUMOPLUG_RegisterSaveVideoFormat(const CSVideoFormat16* format) {
  // The const parameter makes the caller's record input only, here and for the source below.
  return ThunkCall([&] { return WithRecord(format, RegisterSaveVideoFormat); });
}

int32_t LUMOPLUG_RegisterSaveVideoSource(const CSVideoSource16* source) {
  return ThunkCall([&] { return WithRecord(source, RegisterSaveVideoSource); });
}

int32_t LUMOPLUG_SetCSVideoSource(const CSVideoSource16* source) {
  // The result of WithRecord is dropped, so the 16-bit caller cannot learn from the answer whether
  // the call succeeded.
  return AlwaysOne([&] { WithRecord(source, SetCSVideoSource); });
}

int32_t LUMOPLUG_GetCSVideoSource(CSVideoSource16* source) {
  return AlwaysOne([&] { WithRecord(source, GetCSVideoSource); });
}

// Unlike the source setter this takes a non-const record, because the completed format is handed
// back through it.
int32_t LUMOPLUG_SetCSVideoFormat(CSVideoFormat16* format) {
  return AlwaysOne([&] { WithRecord(format, SetCSVideoFormat); });
}

int32_t LUMOPLUG_GetCSVideoFormat(CSVideoFormat16* format) {
  return AlwaysOne([&] { WithRecord(format, GetCSVideoFormat); });
}

int32_t LUMOPLUG_VideoFormatDialog(HWND16 parent) {
  // The parent is a 16-bit handle and must pass through WindowOf; widening the integer alone would
  // not make it a 32-bit window handle.
  return ThunkCall([&] { return VideoFormatDialog(WindowOf(parent)); });
}

int32_t LUMOPLUG_VideoSourceDialog(HWND16 parent) {
  return ThunkCall([&] { return VideoSourceDialog(WindowOf(parent)); });
}

int32_t LUMOPLUG_ConfigDialog(HWND16 parent) {
  return ThunkCall([&] { return ConfigDialog(WindowOf(parent)); });
}

int32_t LUMOPLUG_ConfigRemove() {
  return ThunkCall([] { return ConfigRemove(); });
}

int32_t LUMOPLUG_GetDestFormat(BITMAPINFOHEADER* header) {
  return WithHeader(header, GetDestFormat);
}

int32_t LUMOPLUG_InitDestBIHeader(BITMAPINFOHEADER* header) {
  return WithHeader(header, InitDestBIHeader);
}

int32_t LUMOPLUG_CheckDestFormat(BITMAPINFOHEADER* header) {
  return WithHeader(header, CheckDestFormat);
}

int32_t LUMOPLUG_ConfigInit() {
  return ThunkCall([] { return ConfigInit(); });
}

int32_t LUMOPLUG_ClosePlugIn() {
  return ThunkCall([] { return ClosePlugIn(); });
}

int32_t LUMOPLUG_OpenPlugIn(Rect16* pictureRect) {
  return ThunkCall([&] {
    // The 16-bit caller passes only the rectangle, so the permission is fixed here. Being a
    // compile-time constant, it can be used in the inner lambda without a capture.
    constexpr int32_t kThreadPermission = 1;
    return WithRecord(pictureRect, [](RECT* rect) { return OpenPlugIn(rect, kThreadPermission); });
  });
}

// The call carries no buffer size. The caller must supply room for a whole picture in the current
// destination format, which LUMOPLUG_GetDestFormat reports.
int32_t LUMOPLUG_CaptureFromDevice(uint8_t* destination) {
  return ThunkCall([&] {
    MappedPointer<uint8_t> mapped(destination);
    return CaptureFromDevice(mapped.get());
  });
}
