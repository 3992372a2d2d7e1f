# The application shell: application object, document template, frame with its bars, views,
# the list control, printing, message boxes and file dialogs on Qt.
list(APPEND ZELMORA_PLATFORM_QT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/access_keys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/control_bars.cpp
    ${CMAKE_CURRENT_LIST_DIR}/doc_template.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frame_wnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_ctrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_ctrl_rows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_services.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recent_file_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/translations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win_app.cpp
)

# The lock-key panes read the keyboard state from Windows, or the keyboard lights from X11
# where it is there.
if(WIN32)
    list(APPEND ZELMORA_PLATFORM_QT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/lock_keys_windows.cpp)
else()
    list(APPEND ZELMORA_PLATFORM_QT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/lock_keys.cpp)
    find_package(X11 QUIET)
    if(X11_FOUND AND X11_Xkb_FOUND)
        set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/lock_keys.cpp
            PROPERTIES COMPILE_DEFINITIONS ZELMORA_HAVE_X11)
        # The library is defined after this file is read; link it once it exists.
        cmake_language(DEFER CALL target_link_libraries zelmora_platform_qt PRIVATE X11::X11)
    endif()
endif()
