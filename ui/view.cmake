#The list view, its plain row logic and its command handlers.
list(APPEND ZELMORA_UI_SOURCES ${CMAKE_CURRENT_LIST_DIR} / list_rows.cpp ${CMAKE_CURRENT_LIST_DIR} /
     zelmora_view.cpp ${CMAKE_CURRENT_LIST_DIR} / order_commands.cpp)
