// The backend's configuration file lumo.conf, found where SANE programs look for backend
// configuration: the folders of SANE_CONFIG_DIR (a trailing ':' adds the default ones), else
// etc/sane.d of the installation prefix and /etc/sane.d.
#pragma once

#include <string>
#include <vector>

#include "integrations/client/warm_up.h"

namespace lumo::sane {

struct BackendConfig {
  capture::WarmUpLimits warmUp;
};

// The first lumo.conf found in `folders`; the defaults when there is none. A line is
// "keyword value" or a comment from '#'; a line that does not parse is skipped with a message.
BackendConfig ReadBackendConfig(const std::vector<std::string>& folders);

// Where SANE programs look, in order.
std::vector<std::string> ConfigFolders();

}  // namespace lumo::sane
