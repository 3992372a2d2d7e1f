# What a cross-built Windows program needs beside it to start: the Qt DLLs, the windows
# platform plugin and the vista style, the mingw runtime DLLs, qt.conf and Qt's German texts,
# laid out as Qt's Windows deployment does. Copied into <build>/bin so the programs and tests
# run there under Wine, and installed beside zelmora.exe.

get_target_property(_zelmora_qtcore_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT _zelmora_qtcore_dll)
    get_target_property(_zelmora_qtcore_dll Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(_zelmora_qt_bin ${_zelmora_qtcore_dll} DIRECTORY)
get_filename_component(_zelmora_qt_prefix ${_zelmora_qt_bin} DIRECTORY)

# Qt6Test.dll only beside the tests in the build folder: the programs never load it, so it is
# not installed.
set(ZELMORA_WINDOWS_DLLS)
set(ZELMORA_WINDOWS_TEST_DLLS)
foreach(module ${ZELMORA_QT_COMPONENTS})
    if(module STREQUAL Test)
        list(APPEND ZELMORA_WINDOWS_TEST_DLLS ${_zelmora_qt_bin}/Qt6${module}.dll)
    else()
        list(APPEND ZELMORA_WINDOWS_DLLS ${_zelmora_qt_bin}/Qt6${module}.dll)
    endif()
endforeach()
# The compiler's own runtime, wherever the mingw packages put it.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE _zelmora_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_zelmora_dll}" OR NOT EXISTS "${_zelmora_dll}")
        message(FATAL_ERROR "The mingw runtime ${dll} was not found")
    endif()
    list(APPEND ZELMORA_WINDOWS_DLLS ${_zelmora_dll})
endforeach()
set(ZELMORA_WINDOWS_PLATFORM_PLUGIN ${_zelmora_qt_prefix}/plugins/platforms/qwindows.dll)
set(ZELMORA_WINDOWS_STYLE_PLUGIN ${_zelmora_qt_prefix}/plugins/styles/qwindowsvistastyle.dll)
# Qt's German texts for its standard dialogs come from the build machine's Qt of the same
# version (the cross-built Qt has no translations).
find_file(ZELMORA_QTBASE_DE qtbase_de.qm
          PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
set(ZELMORA_QT_CONF ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/qt.conf)

file(COPY ${ZELMORA_WINDOWS_DLLS} ${ZELMORA_WINDOWS_TEST_DLLS} ${ZELMORA_QT_CONF} DESTINATION ${CMAKE_BINARY_DIR}/bin)
file(COPY ${ZELMORA_WINDOWS_PLATFORM_PLUGIN} DESTINATION ${CMAKE_BINARY_DIR}/bin/platforms)
file(COPY ${ZELMORA_WINDOWS_STYLE_PLUGIN} DESTINATION ${CMAKE_BINARY_DIR}/bin/styles)
if(ZELMORA_QTBASE_DE)
    file(COPY ${ZELMORA_QTBASE_DE} DESTINATION ${CMAKE_BINARY_DIR}/bin/translations)
endif()
