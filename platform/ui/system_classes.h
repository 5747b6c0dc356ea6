// The built-in window classes, registered at the layer's first use.
#pragma once

#include "platform/ui/window_manager.h"

namespace lumo::ui {

constexpr const char* kDialogClass = "#32770";
constexpr const char* kTabClass = "SysTabControl32";
constexpr const char* kDropListClass = "ComboLBox";

LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DropListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogProc(HWND, UINT, WPARAM, LPARAM);

void RegisterSystemClasses();
// Answers MessageBoxA once the layer is in use.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type, void* context);

}  // namespace lumo::ui
