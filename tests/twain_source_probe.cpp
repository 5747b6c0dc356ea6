// An outside program that loads a TWAIN source as the source manager on Linux does: dlopen with
// RTLD_LOCAL, DS_Entry bound with dlsym, the identity asked with no origin. Nothing of ours is
// linked in, so every library the source needs comes through its own RUNPATH.
//
//   twain_source_probe SOURCE
//
// Prints "product NAME", then "library PATH" for each of our platform libraries loaded.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>

#include "platform/twain/twain_codes.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* source = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (source == nullptr) {
    std::printf("error %s\n", dlerror());
    return 1;
  }
  auto entry = reinterpret_cast<DSENTRYPROC>(dlsym(source, "DS_Entry"));
  TW_IDENTITY identity{};
  if (entry == nullptr ||
      entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity) != TWRC_SUCCESS) {
    std::printf("error no identity\n");
    return 1;
  }
  std::printf("product %.34s\n", identity.ProductName);
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/liblumo-") != nullptr)
          std::printf("library %s\n", info->dlpi_name);
        return 0;
      },
      nullptr);
  dlclose(source);
  return 0;
}
