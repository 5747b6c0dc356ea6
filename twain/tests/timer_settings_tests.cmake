# The self-timer and the sound reaction, on the headless display with the test clock and
# generated WAV files as the microphone; no sound output.
lumo_add_test(lumo32_timer_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/timer_self_timer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timer_settings_dialogs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timer_sound_reaction_test.cpp
    ${PROJECT_SOURCE_DIR}/platform/media/tests/wav_writer.cpp
  LINK lumo32_twain lumo_ui lumo_media)
add_dependencies(lumo32_timer_test lumo32)
set_property(TEST lumo32_timer_test APPEND PROPERTY ENVIRONMENT "LUMO_WAVEOUT=none"
  "LUMO_WAVEIN_PACE=fast"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/platform/ui/tests/lsan.supp")

# The stored settings, the language choice and the about box.
lumo_add_test(lumo32_settings_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/settings_source_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_language_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_about_box_test.cpp
  LINK lumo32_twain lumo_ui)
add_dependencies(lumo32_settings_test lumo32 lumo32jp)
set_property(TEST lumo32_settings_test APPEND PROPERTY ENVIRONMENT "LUMO_WAVEOUT=none"
  "LUMO_WAVEIN=none"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/platform/ui/tests/lsan.supp")
