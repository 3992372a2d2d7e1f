# The order dialogs, their templates and the entry rules' check in an open dialog.
list(APPEND ZELMORA_UI_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/resources/dialog_templates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entry_rules_check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/order_type_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/internal_order_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/external_order_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/status_dlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/order_info_dlg.cpp
)
