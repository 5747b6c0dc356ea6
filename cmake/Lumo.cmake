# Build conventions shared by every library and program of the tree.
#
# The tree under ${LUMO_STAGE} mirrors the installed layout:
#   lib/lumo/            the deliverables and our platform layers
#   lib/lumo/LUMOPLUG/   the transport plug-in
#   lib/lumo/twain_32/   the TWAIN data source and the libraries beside it
#   bin/                 the tools
set(LUMO_STAGE ${CMAKE_BINARY_DIR})
set(LUMO_LIBDIR ${LUMO_STAGE}/lib/lumo)
set(LUMO_BINDIR ${LUMO_STAGE}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${LUMO_BINDIR})

# Installation (`cmake --install build/<preset> --prefix P`, `make install PREFIX=P`) lays the
# staged tree out under P, and the TWAIN source's folder once more where a TWAIN source manager
# on Linux looks for sources:
#   P/lib/lumo/            as staged (the twain_32 folder and the plug-in folder included)
#   P/lib/twain/lumo/      lib/lumo/twain_32 again, as real files: the manager skips links
#   P/bin/                 the programs
# Platform libraries and modules install themselves, except modules built under a tests/ folder;
# programs are named to lumo_install_programs. Everything else installs with install() and
# these destinations. Installed files find their dependencies through their RUNPATH alone.
set(LUMO_INSTALL_LIBDIR lib/lumo)
set(LUMO_INSTALL_TWAINDIR lib/twain/lumo)
set(LUMO_INSTALL_BINDIR bin)

add_library(lumo_options INTERFACE)
target_compile_options(lumo_options INTERFACE -Wall -Wextra)
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "0")
  target_compile_options(lumo_options INTERFACE -Werror)
endif()
target_include_directories(lumo_options INTERFACE ${PROJECT_SOURCE_DIR})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # At -O2 and above GCC 12 reports overlapping or overflowing copies inside the standard
  # library's string and vector code that cannot happen (its bugs 105329 and 106199).
  target_compile_options(lumo_options INTERFACE -Wno-restrict -Wno-stringop-overflow)
endif()
if(LUMO_SANITIZE)
  set(lumo_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  target_compile_options(lumo_options INTERFACE ${lumo_sanitizers})
  target_link_options(lumo_options INTERFACE ${lumo_sanitizers})
endif()
if(LUMO_SANITIZE_THREAD)
  if(LUMO_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer does not combine with AddressSanitizer")
  endif()
  set(lumo_thread_sanitizer -fsanitize=thread -fno-omit-frame-pointer)
  target_compile_options(lumo_options INTERFACE ${lumo_thread_sanitizer})
  target_link_options(lumo_options INTERFACE ${lumo_thread_sanitizer})
endif()

# Shared objects resolve every symbol themselves, except under the fuzzer, whose runtime only
# the fuzzing program carries.
set(LUMO_NO_UNDEFINED -Wl,--no-undefined)
if(LUMO_BUILD_FUZZ)
  set(LUMO_NO_UNDEFINED)
  # Every library is instrumented, so the fuzzers see coverage inside the parsers they drive.
  # Undefined behaviour stops the run, so the fuzzer keeps the input that led to it.
  target_compile_options(lumo_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                -fno-sanitize-recover=undefined)
  target_link_options(lumo_options INTERFACE -fsanitize=address,undefined)
endif()

# Static pieces linked into several libraries (common/, test support).
function(lumo_add_static name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC lumo_options ${ARG_LINK})
endfunction()

# A platform layer: one shared library of its own (liblumo-<name>.so) in lib/lumo/.
function(lumo_add_platform_library name)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;LINK;PRIVATE_LINK" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC lumo_options ${ARG_LINK} PRIVATE ${ARG_PRIVATE_LINK})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${LUMO_LIBDIR}
    INSTALL_RPATH "$ORIGIN"
    BUILD_WITH_INSTALL_RPATH ON)
  target_link_options(${name} PRIVATE ${LUMO_NO_UNDEFINED})
  install(TARGETS ${name} LIBRARY DESTINATION ${LUMO_INSTALL_LIBDIR})
endfunction()

# Programs of bin/: found by their RUNPATH $ORIGIN/../lib/lumo, in the stage and installed alike.
function(lumo_install_programs)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${LUMO_INSTALL_BINDIR})
endfunction()

# Reads an export table file: one export a line, "<ordinal> <given name> [DATA]", '#' starts a
# comment. A decorated name (_Name@N) is bound to the C symbol Name.
function(lumo_read_exports file out_ordinals out_names out_symbols out_kinds)
  file(STRINGS ${file} lines)
  set(ordinals)
  set(names)
  set(symbols)
  set(kinds)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields count)
    if(count LESS 2)
      message(FATAL_ERROR "${file}: bad export line '${line}'")
    endif()
    list(GET fields 0 ordinal)
    list(GET fields 1 name)
    set(kind FUNCTION)
    if(count GREATER 2)
      list(GET fields 2 kind)
    endif()
    if(name MATCHES "^_(.+)@[0-9]+$")
      set(symbol ${CMAKE_MATCH_1})
    else()
      set(symbol ${name})
    endif()
    list(APPEND ordinals ${ordinal})
    list(APPEND names ${name})
    list(APPEND symbols ${symbol})
    list(APPEND kinds ${kind})
  endforeach()
  set(${out_ordinals} "${ordinals}" PARENT_SCOPE)
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_symbols} "${symbols}" PARENT_SCOPE)
  set(${out_kinds} "${kinds}" PARENT_SCOPE)
endfunction()

# A deliverable (or one of our stand-ins for a platform library): a shared object that keeps its
# given file name, carries its export table and, optionally, its resources.
#
#   lumo_add_module(<target> FILE <file name> [DIR <folder under lib/lumo>]
#                   [EXPORTS <table file>] SOURCES ... [LINK ...])
#
# The export table is what GetProcAddress answers from, by name and by ordinal. A module's
# resources are the LumoResourceTable named lumo_module_resources defined in one of its sources.
function(lumo_add_module name)
  cmake_parse_arguments(ARG "" "FILE;DIR;EXPORTS" "SOURCES;LINK" ${ARGN})
  if(NOT ARG_FILE)
    message(FATAL_ERROR "lumo_add_module(${name}): FILE is required")
  endif()
  get_filename_component(base ${ARG_FILE} NAME_WLE)
  get_filename_component(suffix ${ARG_FILE} LAST_EXT)

  set(ordinals)
  set(names)
  set(symbols)
  set(kinds)
  if(ARG_EXPORTS)
    get_filename_component(exports ${ARG_EXPORTS} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exports})
    lumo_read_exports(${exports} ordinals names symbols kinds)
  endif()

  set(declarations "")
  set(entries "")
  set(globals "lumo_module_info;")
  foreach(ordinal name symbol kind IN ZIP_LISTS ordinals names symbols kinds)
    if(kind STREQUAL "DATA")
      string(APPEND declarations "extern \"C\" char ${symbol};\n")
    else()
      string(APPEND declarations "extern \"C\" void ${symbol}();\n")
    endif()
    string(APPEND entries "    {\"${name}\", ${ordinal}, reinterpret_cast<const void*>(&${symbol})},\n")
    string(APPEND globals " ${symbol};")
  endforeach()
  list(LENGTH names export_count)
  if(export_count EQUAL 0)
    set(entries "    {nullptr, 0, nullptr},\n")
  endif()

  set(module_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_module_info.cpp)
  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/module_info.cpp.in ${module_source} @ONLY)
  file(WRITE ${version_script}.tmp "{\n  global: ${globals}\n  local: *;\n};\n")
  file(COPY_FILE ${version_script}.tmp ${version_script} ONLY_IF_DIFFERENT)

  add_library(${name} SHARED ${ARG_SOURCES} ${module_source})
  target_link_libraries(${name} PRIVATE lumo_options lumo_base ${ARG_LINK})
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  set(install_dirs ${LUMO_INSTALL_LIBDIR})
  if(ARG_DIR)
    set(outdir ${LUMO_LIBDIR}/${ARG_DIR})
    set(rpath "$ORIGIN:$ORIGIN/..")
    set(install_dirs ${LUMO_INSTALL_LIBDIR}/${ARG_DIR})
    if(ARG_DIR STREQUAL "twain_32")
      # The copy in lib/twain/lumo reaches the platform libraries in lib/lumo.
      string(APPEND rpath ":$ORIGIN/../../lumo")
      list(APPEND install_dirs ${LUMO_INSTALL_TWAINDIR})
    endif()
  else()
    set(outdir ${LUMO_LIBDIR})
    set(rpath "$ORIGIN")
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${base}
    SUFFIX "${suffix}"
    LIBRARY_OUTPUT_DIRECTORY ${outdir}
    INSTALL_RPATH "${rpath}"
    BUILD_WITH_INSTALL_RPATH ON
    LINK_DEPENDS ${version_script})
  target_link_options(${name} PRIVATE ${LUMO_NO_UNDEFINED} -Wl,--version-script=${version_script})

  # Modules that only tests load stay in the build tree.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT folder MATCHES "(^|/)tests(/|$)")
    foreach(destination IN LISTS install_dirs)
      install(TARGETS ${name} LIBRARY DESTINATION ${destination})
    endforeach()
  endif()
endfunction()

# A GoogleTest program run by CTest. Every test process gets a registry home of its own and the
# headless display, whatever the developer's session has; a test of the X11 display asks for it.
function(lumo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE lumo_options lumo_test_support ${ARG_LINK})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT
    "LUMO_HOME=${CMAKE_BINARY_DIR}/test-home/${name};LUMO_STAGE=${LUMO_STAGE};LUMO_DISPLAY=headless")
endfunction()

# A libFuzzer target for code that parses outside input.
#
#   lumo_add_fuzzer(<name> SOURCES ... [LINK ...] [DEPENDS <modules it loads at run time>]
#                   [SEEDS <folder of committed seed inputs>])
#
# `make fuzz` starts each fuzzer from a scratch corpus under build/, filled from its seeds; the
# file fuzz-seeds/<name> in the build tree names the seed folder.
function(lumo_add_fuzzer name)
  cmake_parse_arguments(ARG "" "SEEDS" "SOURCES;LINK;DEPENDS" ${ARGN})
  if(NOT LUMO_BUILD_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE lumo_options ${ARG_LINK})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  set(seeds "")
  if(ARG_SEEDS)
    get_filename_component(seeds ${ARG_SEEDS} ABSOLUTE)
    if(NOT IS_DIRECTORY ${seeds})
      message(FATAL_ERROR "lumo_add_fuzzer(${name}): no seed folder ${seeds}")
    endif()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-seeds/${name} "${seeds}")
endfunction()
