# Each library sees its own folder's headers and those of the libraries it links, and nothing
# else, so an include that reaches up a layer fails to compile. The sources keep including
# "layer/file.h" from the project root: each folder gets an include root of its own in the build
# tree, holding a link named like the folder (<build>/include/model/model -> <source>/model).
#
# zelmora_expose_headers(<target> <folder> [HEADERS <file>...]): puts <folder>'s root on the
# target's include path (public for a library, private for a program). With HEADERS only those
# files of the folder are linked, for a library that holds part of a folder.
function(zelmora_expose_headers target folder)
    cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
    string(MAKE_C_IDENTIFIER "${target}" root_name)
    set(root ${PROJECT_BINARY_DIR}/include/${root_name})
    set(source ${PROJECT_SOURCE_DIR}/${folder})
    if(NOT IS_DIRECTORY ${source})
        message(FATAL_ERROR "No folder ${folder} for ${target}")
    endif()
    if(ARG_HEADERS)
        foreach(header ${ARG_HEADERS})
            if(NOT EXISTS ${source}/${header})
                message(FATAL_ERROR "No header ${folder}/${header} for ${target}")
            endif()
            get_filename_component(dir ${root}/${folder}/${header} DIRECTORY)
            file(MAKE_DIRECTORY ${dir})
            file(CREATE_LINK ${source}/${header} ${root}/${folder}/${header} SYMBOLIC)
        endforeach()
    else()
        get_filename_component(dir ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${dir})
        file(CREATE_LINK ${source} ${root}/${folder} SYMBOLIC)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE ${root})
    elseif(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()
