# Dialogs built from templates: the dialog class with its data exchange, dialog units and the
# edits' input filters.
list(APPEND ZELMORA_PLATFORM_QT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_labels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_units.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/digits_only_filter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edit_validator.cpp
)
