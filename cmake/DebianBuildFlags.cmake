# Debian's hardening flags as dpkg-buildflags gives them with every hardening feature on:
# fortified functions, the stack protector, format checks, and relro with bindnow. The build
# type keeps its own optimisation and debug flags. The sanitizer build turns this off, since
# fortified functions and the sanitizers' own checks get in each other's way.
option(TARVIK_DEBIAN_BUILDFLAGS "Compile and link with Debian's hardening flags" ON)
find_program(TARVIK_DPKG_BUILDFLAGS dpkg-buildflags)
if(TARVIK_DEBIAN_BUILDFLAGS AND TARVIK_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${TARVIK_DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9sgz]?|ffile-prefix-map=.*)$")
        set(tarvik_debian_${kind} ${flags})
    endforeach()
    add_compile_options(${tarvik_debian_CPPFLAGS} ${tarvik_debian_CXXFLAGS})
    add_link_options(${tarvik_debian_LDFLAGS})
endif()
