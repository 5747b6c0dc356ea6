// The library's resources: its string table and the version box's template.
#include <iterator>

#include "platform/base/resources.h"
#include "transport/transport_strings.h"
#include "transport/version_box.h"

namespace {

const LumoResource kDialogs[] = {
    {nullptr, RT_DIALOG, nullptr, lumo::transport::kVersionBoxId,
     &lumo::transport::kVersionBoxTemplate, sizeof lumo::transport::kVersionBoxTemplate},
};

}  // namespace

LUMO_MODULE_RESOURCES = {lumo::transport::kTransportStringCount, lumo::transport::kTransportStrings,
                         std::size(kDialogs), kDialogs};
