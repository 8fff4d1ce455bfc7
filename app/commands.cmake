# The patch commands of the File menu and their dialogs, a library of their own so that they
# are tested without the main window.
add_library(corvan_commands STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PatchCommands.h ${CMAKE_CURRENT_LIST_DIR}/PatchCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PatchDialogs.h ${CMAKE_CURRENT_LIST_DIR}/PatchDialogs.cpp
)
add_library(Corvan::Commands ALIAS corvan_commands)
target_include_directories(corvan_commands PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(corvan_commands PUBLIC Corvan::Protocol Qt6::Widgets)
