# The Debian package: the files of the install rules under /usr, and what Debian asks of every
# package besides: a manual page for the program, the copyright in Debian's machine-readable form
# and a changelog, compressed as policy wants them (gzip -9n: no name, no time stamp).
include(GNUInstallDirs)

if(NOT TARGET tavrenix-render OR NOT TARGET tavrenix_lv2 OR NOT TARGET tavrenix_vst3)
    message(FATAL_ERROR "the Debian package ships the renderer, the LV2 and the VST 3 editions: "
                        "TAVRENIX_BUILD_TOOLS, TAVRENIX_BUILD_LV2 and TAVRENIX_BUILD_VST3 must be ON")
endif()

set(TAVRENIX_MAINTAINER "Tavrenix developers <maintainers@tavrenix.invalid>" CACHE STRING
    "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TAVRENIX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION
    "A swept delay, flanger-like: the input and a fed-back part of the echo go
into a short delay line whose length a slow triangle or raised-cosine sweep
moves up and down.
.
This package holds the effect as a VST 1.x/2.x plug-in (/usr/lib/vst), as an
LV2 plug-in (/usr/lib/lv2/tavrenix.lv2) and as a VST 3 plug-in
(/usr/lib/vst3/tavrenix.vst3), and tavrenix-render, which renders sound files
through any of them or any other VST, LV2 or VST 3 effect.")

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(TAVRENIX_DEB_ARCH arm64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(TAVRENIX_DEB_ARCH amd64)
else()
    message(FATAL_ERROR "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TAVRENIX_DEB_ARCH})

# Depends: what the binaries link, from dpkg-shlibdeps, run by cpack itself (depends.cmake.in).
# Not CPack's own call of it, which comes with ldconfig calls in postinst and postrm whenever a
# library lies one folder below /usr/lib, as /usr/lib/vst/tavrenix.so does.
find_program(TAVRENIX_SHLIBDEPS dpkg-shlibdeps REQUIRED)
set(TAVRENIX_SHIPPED_BINARIES
    $<TARGET_FILE:tavrenix> $<TARGET_FILE:tavrenix_lv2> $<TARGET_FILE:tavrenix_vst3>
    $<TARGET_FILE:tavrenix-render>)
configure_file(depends.cmake.in depends.cmake.genex @ONLY)
file(GENERATE OUTPUT depends.cmake INPUT ${CMAKE_CURRENT_BINARY_DIR}/depends.cmake.genex)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/depends.cmake)

# After CPack's strip, the sections dh_strip removes too: the compilers' names and versions.
configure_file(strip.cmake.in strip.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/strip.cmake)

set(docs ${CMAKE_INSTALL_DATAROOTDIR}/doc/tavrenix)

# copyright: the terms of LICENSE, as Debian's copyright format 1.0 lays out a licence.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE has no 'Copyright (c) ...' line followed by the terms")
endif()
set(holder ${CMAKE_MATCH_1})
string(REPLACE "\n\n" "\n.\n" terms "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " terms " ${terms}")
file(CONFIGURE OUTPUT copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Tavrenix

Files: *
Copyright: @holder@
License: ISC
@terms@
")

# changelog: this version's entry, dated from SOURCE_DATE_EPOCH when it is set (scripts/package.sh
# sets the last commit's time), so that two packings of one commit give the same file.
string(TIMESTAMP TAVRENIX_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(changelog.in changelog @ONLY)

set(gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(
    OUTPUT ${gz}
    COMMAND gzip -9nc changelog > changelog.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
    COMMENT "Compressing the changelog")

# The manual page, from the renderer's own --help and --version, so that it says what the
# program says; what --help has no room for (the exit statuses and some examples) comes from
# tavrenix-render.h2m. A cross-built renderer runs under the emulator for it.
find_program(TAVRENIX_HELP2MAN help2man REQUIRED)
set(tool $<TARGET_FILE:tavrenix-render>)
if(CMAKE_CROSSCOMPILING)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/emulated/tavrenix-render
         CONTENT "#!/bin/sh\nexec ${emulator} ${tool} \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                          WORLD_READ WORLD_EXECUTE)
    set(tool ${CMAKE_CURRENT_BINARY_DIR}/emulated/tavrenix-render)
endif()
set(man ${CMAKE_CURRENT_BINARY_DIR}/tavrenix-render.1.gz)
add_custom_command(
    OUTPUT ${man}
    COMMAND ${TAVRENIX_HELP2MAN} --no-info --section=1
            "--name=render sound files through a VST, LV2 or VST 3 plug-in"
            --include=${CMAKE_CURRENT_SOURCE_DIR}/tavrenix-render.h2m
            --output=tavrenix-render.1 ${tool}
    COMMAND gzip -9nf tavrenix-render.1
    DEPENDS tavrenix-render ${CMAKE_CURRENT_SOURCE_DIR}/tavrenix-render.h2m
    COMMENT "Writing the renderer's manual page"
    VERBATIM)
install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
add_custom_target(tavrenix_package_docs ALL DEPENDS ${gz} ${man})

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${gz} DESTINATION ${docs})
