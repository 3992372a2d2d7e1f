# Warnings and sanitizers shared by every target of the project. -Wall brings -Wswitch (an
# enumerator left out of a switch), -Wextra -Wmissing-field-initializers (a table row one field
# short), on both compilers. ZELMORA_WERROR makes every warning fail the build, as the test
# command and CI build it.
function(zelmora_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(ZELMORA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

if(ZELMORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
