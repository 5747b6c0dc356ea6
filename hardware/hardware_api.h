// What liblumo-hardware offers other libraries; everything else in it stays hidden.
#pragma once

#define LUMO_HARDWARE_API __attribute__((visibility("default")))
