/*
 * Builds the surroundings of the capture window tests and the byte-level helpers they check
 * pictures with. The constructor puts the driver list into the environment, then SetUp loads the
 * fake driver from the same path, so that test and capture window share its state record. The
 * window starts unconnected, and TearDown destroys it before letting go of the module.
 */
#include "platform/vfw/tests/capture_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/ui/window.h"

namespace lumo::vfw_test {
namespace {

std::string DriverList() {
  const auto fake = test::StageDir() / "lib/lumo/vfw-tests/FAKECAP.DRV";
  // The two empty entries between the commas put the fake at index 3, as kFakeIndex expects.
  return "LUMO95.DRV,,," + fake.string();
}

}  // namespace

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<BmpParts> SplitBmp(const std::vector<uint8_t>& bytes) {
  BmpParts parts;
  constexpr size_t kHeaders = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  if (bytes.size() < kHeaders) return std::nullopt;
  std::memcpy(&parts.file, bytes.data(), sizeof parts.file);
  std::memcpy(&parts.info, bytes.data() + sizeof parts.file, sizeof parts.info);
  // Sized by biClrUsed alone: 256 colours end at 54 + 1024 = 1078, and 0 means no table.
  const size_t tableEnd = kHeaders + size_t{parts.info.biClrUsed} * sizeof(RGBQUAD);
  // Pixels may begin after a gap, but not inside the table or past the end; this keeps both copies
  // below within the bytes.
  if (parts.file.bfOffBits < tableEnd || parts.file.bfOffBits > bytes.size()) return std::nullopt;
  parts.colours.resize(parts.info.biClrUsed);
  if (!parts.colours.empty()) {
    std::memcpy(parts.colours.data(), bytes.data() + kHeaders,
                parts.colours.size() * sizeof(RGBQUAD));
  }
  parts.rows.assign(bytes.begin() + parts.file.bfOffBits, bytes.end());
  return parts;
}

BITMAPINFOHEADER FrameHeader(LONG width, LONG height, WORD bits) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = BI_RGB;
  return h;
}

std::vector<uint8_t> FakeFrame(int frame, uint32_t size) {
  std::vector<uint8_t> bytes(size);
  for (uint32_t i = 0; i < size; ++i) bytes[i] = FakeFrameByte(frame, i);
  return bytes;
}

CaptureWindowTest::CaptureWindowTest() : drivers_("LUMO_CAPTURE_DRIVERS", DriverList().c_str()) {}

void CaptureWindowTest::SetUp() {
  // Must match the start of DriverList, whose 13 characters are cut off to leave the path.
  fakeModule_ = LoadLibraryA(DriverList().substr(std::strlen("LUMO95.DRV,,,")).c_str());
  ASSERT_NE(fakeModule_, nullptr);
  auto state =
      reinterpret_cast<FakeCaptureStateProc>(GetProcAddress(fakeModule_, "FakeCaptureState"));
  ASSERT_NE(state, nullptr);
  fake_ = state();
  *fake_ = FakeDriverState{};
  fake_->format = FrameHeader(8, 6, 24);
  window_ =
      capCreateCaptureWindowA("test capture", WS_POPUP | WS_VISIBLE, 0, 0, 16, 12, nullptr, 0);
  ASSERT_NE(window_, nullptr);
}

void CaptureWindowTest::TearDown() {
  // A test may have destroyed the window already.
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  PumpMessages();
  if (fakeModule_ != nullptr) FreeLibrary(fakeModule_);
}

std::optional<CAPSTATUS> CaptureWindowTest::Status() {
  CAPSTATUS status{};
  // Empty when the window refuses, as it does with no driver connected.
  if (!Send(WM_CAP_GET_STATUS, sizeof status, &status)) return std::nullopt;
  return status;
}

}  // namespace lumo::vfw_test
