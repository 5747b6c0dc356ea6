// The transport's own string table as the tests read it, without loading the library.
#pragma once

#include <cstdint>

namespace lumo::transport::test {

int BuiltInString(uint32_t id, char* buffer, int size);

}  // namespace lumo::transport::test
