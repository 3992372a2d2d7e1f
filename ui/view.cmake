# The list view, its plain row logic and its command handlers.
list(APPEND ZELMORA_UI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/list_rows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zelmora_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/order_new_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/order_status_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/order_show_command.cpp
    ${CMAKE_CURRENT_LIST_DIR}/order_delete_done_command.cpp
)
