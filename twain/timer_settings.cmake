# The self-timer, the sound reaction, the settings, the about box and the choice of language
# resources; the level meter AUDIOGAUGE.DLL is linked by name.
target_sources(lumo32_twain PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/language_resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/self_timer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/self_timer_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_reaction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_reaction_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/source_settings.cpp)
target_link_libraries(lumo32_twain PUBLIC audiogauge lumo_media)

# The Japanese language library beside the data source.
lumo_add_module(lumo32jp FILE lumo32JP.dll DIR twain_32
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/japanese/japanese_resources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_resources.cpp
  LINK lumo_ui)
add_dependencies(lumo32 lumo32jp)
