# Run by CPack on the staged tree before it packs it: the programs lose the sections Debian
# removes (the compiler's .comment and the .note section); their debug information stays for
# the debug symbol package, which CPack splits off after this.
file(GLOB_RECURSE tarvik_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS tarvik_staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note
                                "${file}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
