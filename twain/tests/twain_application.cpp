/*
 * Carries a test through a TWAIN session: it prepares a private environment and a window, opens
 * the source manager, then opens and enables the source and has a picture taken. The constructor
 * sets the environment before the client loads anything, and Reach climbs the states one after
 * another. The window found by Enable is where later presses and format choices go, so those need
 * the source enabled with its user interface. The destructor undoes the steps in reverse.
 */
#include "twain/tests/twain_application.h"

#include <cstdlib>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "twain/tests/window_user.h"

namespace lumo::twain::test {

namespace {

// The class is registered on the first call; later calls return the stored name.
const char* ApplicationClass() {
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "LumoTwainTestApplication";
    RegisterClassA(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

// The registry home the test program was started with.
const std::string g_programHome =
    std::getenv("LUMO_HOME") != nullptr ? std::getenv("LUMO_HOME") : "";

}  // namespace

TwainApplication::TwainApplication(const std::string& drivers) : cameras_(drivers) {
  const char* home = std::getenv("LUMO_HOME");
  // A home that differs from the one the program started with was set by the test, and is kept.
  if (home == nullptr || home == g_programHome)
    home_ = std::make_unique<lumo::test::ScopedLumoHome>();
  if (std::getenv("TMPDIR") == nullptr)
    tmpdir_ = std::make_unique<lumo::test::ScopedEnv>("TMPDIR", temp_.str().c_str());
  window_ = CreateWindowExA(0, ApplicationClass(), "TWAIN application", WS_OVERLAPPEDWINDOW, 0, 0,
                            200, 100, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window_, nullptr);
  client_ = std::make_unique<TwainClient>(window_);
  EXPECT_TRUE(client_->loaded());
  EXPECT_EQ(client_->OpenManager(), TWRC_SUCCESS);
}

TwainApplication::~TwainApplication() {
  CloseSource();
  EXPECT_EQ(client_->CloseManager(), TWRC_SUCCESS);
  client_.reset();
  DestroyWindow(window_);
}

void TwainApplication::CloseSource() {
  // The destructor calls this too, so a source that was already closed or forgotten is passed
  // over.
  if (!source_open_) return;
  EXPECT_EQ(client_->CloseSource(), TWRC_SUCCESS);
  source_open_ = false;
  source_window_ = nullptr;
  ProcessEvents();
}

void TwainApplication::Enable(bool show_ui) {
  TW_USERINTERFACE ui{static_cast<TW_BOOL>(show_ui), 0, window_};
  ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
  // The source's window is taken to be the one in the foreground right after enabling. Without the
  // user interface source_window_ stays as it was.
  if (show_ui) source_window_ = GetForegroundWindow();
}

void TwainApplication::Reach(int state, int width, int height, int bits) {
  ASSERT_EQ(client_->OpenSource(kLumo32Name), TWRC_SUCCESS);
  source_open_ = true;
  if (state >= 5) Enable(true);
  if (state >= 6) {
    ASSERT_TRUE(DeliverPicture(width, height, bits));
  }
}

bool TwainApplication::SetPictureFormat(int width, int height, int bits, uint8_t seed) {
  return ChoosePictureFormat(source_window_, cameras_, width, height, bits, seed);
}

void TwainApplication::Press(int id) { PressButton(source_window_, id); }

bool TwainApplication::DeliverPicture(int width, int height, int bits, uint8_t seed) {
  if (!TakeAndTransfer(source_window_, cameras_, width, height, bits, seed)) return false;
  // The list must hold exactly this one message; an extra one also gives false.
  return ProcessEvents() == std::vector<TW_UINT16>{MSG_XFERREADY};
}

}  // namespace lumo::twain::test
