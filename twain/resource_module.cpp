#include "twain/resource_module.h"

#include "platform/base/message_box.h"
#include "platform/base/module_info.h"
#include "platform/base/resources.h"
#include "twain/language_resources.h"

// The data source's own table (string_table.cpp), which a language library must match.
extern "C" const LumoResourceTable lumo_module_resources;

namespace lumo::twain {

namespace {

constexpr UINT kErrorCaption = 20;

// Chosen on first use and kept until the data source is unloaded, which releases the library.
const LanguageResources& Chosen() {
  static const LanguageResources chosen(LumoThisModule(), lumo_module_resources);
  return chosen;
}

}  // namespace

HMODULE ResourceModule() { return Chosen().module(); }
bool ExternalResource() { return Chosen().external(); }
bool JapaneseFontMode() { return Chosen().japanese_font(); }

int ShowResourceBox(HWND owner, UINT text_id, UINT caption_id, UINT style) {
  char text[256] = {};
  char caption[256] = {};
  LoadStringA(ResourceModule(), text_id, text, sizeof text);
  LoadStringA(ResourceModule(), caption_id, caption, sizeof caption);
  return MessageBoxA(owner, text, caption, style);
}

void ShowErrorBox(HWND owner, UINT text_id) {
  ShowResourceBox(owner, text_id, kErrorCaption, MB_OK);
}

}  // namespace lumo::twain
