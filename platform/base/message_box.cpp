// Without a window system a box cannot ask anyone, so it answers as a user pressing Enter
// would, and leaves its text on standard error where a person running the program sees it.
#include "platform/base/message_box.h"

#include <cstdio>
#include <mutex>

namespace lumo::base {
namespace {

struct Handlers {
  std::mutex mutex;
  MessageBoxHandler messageBox = nullptr;
  void* messageBoxContext = nullptr;
  BeepHandler beep = nullptr;
};

Handlers& TheHandlers() {
  static Handlers* handlers = new Handlers;
  return *handlers;
}

struct ButtonSet {
  int buttons[3];
  UINT count;
};

// By style, MB_OK to MB_RETRYCANCEL.
constexpr ButtonSet kButtonSets[] = {
    {{IDOK}, 1},
    {{IDOK, IDCANCEL}, 2},
    {{IDABORT, IDRETRY, IDIGNORE}, 3},
    {{IDYES, IDNO, IDCANCEL}, 3},
    {{IDYES, IDNO}, 2},
    {{IDRETRY, IDCANCEL}, 2},
};

}  // namespace

int DefaultMessageBoxAnswer(UINT type) {
  const UINT style = type & MB_TYPEMASK;
  if (style >= sizeof(kButtonSets) / sizeof(kButtonSets[0])) return 0;
  const ButtonSet& set = kButtonSets[style];
  const UINT index = (type & MB_DEFMASK) >> 8;
  return set.buttons[index < set.count ? index : 0];
}

void SetMessageBoxHandler(MessageBoxHandler handler, void* context) {
  Handlers& handlers = TheHandlers();
  std::lock_guard lock(handlers.mutex);
  handlers.messageBox = handler;
  handlers.messageBoxContext = handler != nullptr ? context : nullptr;
}

void SetBeepHandler(BeepHandler handler) {
  Handlers& handlers = TheHandlers();
  std::lock_guard lock(handlers.mutex);
  handlers.beep = handler;
}

}  // namespace lumo::base

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  using namespace lumo::base;
  if (caption == nullptr) caption = "Error";
  if (text == nullptr) text = "";
  MessageBoxHandler handler;
  void* context;
  {
    Handlers& handlers = TheHandlers();
    std::lock_guard lock(handlers.mutex);
    handler = handlers.messageBox;
    context = handlers.messageBoxContext;
  }
  // The handler runs outside the lock: a dialog may itself show a box.
  if (handler != nullptr) return handler(owner, text, caption, type, context);
  const int answer = DefaultMessageBoxAnswer(type);
  if (answer != 0) std::fprintf(stderr, "%s: %s\n", caption, text);
  return answer;
}

BOOL Beep(DWORD frequency, DWORD duration) {
  using namespace lumo::base;
  BeepHandler handler;
  {
    Handlers& handlers = TheHandlers();
    std::lock_guard lock(handlers.mutex);
    handler = handlers.beep;
  }
  return handler != nullptr ? handler(frequency, duration) : TRUE;
}
