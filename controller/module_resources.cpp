// Everything the library keeps as resources: its texts, dialog templates and the product icon.
#include <iterator>

#include "controller/dialog_resources.h"
#include "controller/string_table.h"
#include "platform/base/resources.h"

namespace lumo::controller {
namespace {

// Each row gives a type, a numeric id, the data and its size in bytes. A template is found by its
// id, so an id that code passes to a dialog call, as ShowHardwareInformation does with its two,
// needs a row here. The version page has a single template for both languages, while the other
// four dialogs have a Japanese twin.
const LumoResource kResources[] = {
    {nullptr, RT_DIALOG, nullptr, kPlugInPageTemplate, &kPlugInPage, sizeof kPlugInPage},
    {nullptr, RT_DIALOG, nullptr, kVersionPageTemplate, &kVersionPage, sizeof kVersionPage},
    {nullptr, RT_DIALOG, nullptr, kSourceDialogTemplate, &kSourceDialog, sizeof kSourceDialog},
    {nullptr, RT_DIALOG, nullptr, kFormatDialogTemplate, &kFormatDialog, sizeof kFormatDialog},
    {nullptr, RT_DIALOG, nullptr, kHardwareBoxTemplate, &kHardwareBox, sizeof kHardwareBox},
    {nullptr, RT_DIALOG, nullptr, kSourceDialogTemplateJapanese, &kSourceDialogJapanese,
     sizeof kSourceDialogJapanese},
    {nullptr, RT_DIALOG, nullptr, kHardwareBoxTemplateJapanese, &kHardwareBoxJapanese,
     sizeof kHardwareBoxJapanese},
    {nullptr, RT_DIALOG, nullptr, kFormatDialogTemplateJapanese, &kFormatDialogJapanese,
     sizeof kFormatDialogJapanese},
    {nullptr, RT_DIALOG, nullptr, kPlugInPageTemplateJapanese, &kPlugInPageJapanese,
     sizeof kPlugInPageJapanese},
    {nullptr, RT_GROUP_ICON, nullptr, kProductIcon, kProductIconText,
     static_cast<uint32_t>(kProductIconTextSize)},
};

}  // namespace
}  // namespace lumo::controller

// Two pairs of count and table, the texts first and then the resources. The counts come from the
// arrays themselves, so a new row needs no change here.
LUMO_MODULE_RESOURCES = {static_cast<uint32_t>(std::size(lumo::controller::kControllerStrings)),
                         lumo::controller::kControllerStrings,
                         static_cast<uint32_t>(std::size(lumo::controller::kResources)),
                         lumo::controller::kResources};
