/*
 * Prepares an open controller for dialog tests. The constructor resets the shared fake world and
 * adds BUS.DLL, Open loads or reopens the controller and sizes the destination, and Capture then
 * fills it. Capture therefore needs Open first.
 */
#include "controller/tests/dialog_fixture.h"

namespace lumo::controller_test {

DialogFixture::DialogFixture() {
  world().Reset();
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
}

DialogFixture::~DialogFixture() {
  // Null when the test never loaded this controller.
  if (harness_.api().ClosePlugIn != nullptr) harness_.api().ClosePlugIn();
  world().Reset();
}

void DialogFixture::Open(const DeviceProfile& profile) {
  world().defaultProfile = profile;
  if (api().OpenPlugIn == nullptr) {
    ASSERT_TRUE(harness_.Load());
  } else {
    api().ClosePlugIn();
  }
  RECT rect{};
  ASSERT_EQ(api().OpenPlugIn(&rect, 1), 1);
  BITMAPINFOHEADER header{};
  ASSERT_EQ(api().InitDestBIHeader(&header), 1);
  destination_.assign(header.biSizeImage, 0);
  // Tests then see just the calls made after the open.
  world().calls.clear();
}

void DialogFixture::UseJapanese() {
  // Only the language library's existence counts.
  harness_.AddPlugIn("FAKEMINIMAL", "../LUMO_JPN.DLL");
  locale_ = std::make_unique<ScopedEnv>("LC_ALL", "ja_JP.UTF-8");
}

void DialogFixture::Capture() { ASSERT_EQ(api().CaptureFromDevice(destination_.data()), 1); }

}  // namespace lumo::controller_test
