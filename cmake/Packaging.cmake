# The packages a distribution takes, made by CPack from this build's install:
#   cpack -G DEB   brevikon_<version>_<arch>.deb, its dependencies read from
#                  the binary by dpkg-shlibdeps (dpkg-dev)
#   cpack -G TGZ   brevikon-<version>-<arch>.tar.gz, the same tree
# Both hold what cmake --install puts under /usr, the program stripped (its
# integrity check covers only the loaded segments, which strip leaves
# alone): the manual pages and the changelog compressed as Debian wants
# them, the completion where bash-completion looks, and the licence as the
# copyright file.

# The machine in Debian's words, which the file names and the package use.
if(BREVIKON_HOST_MACHINE STREQUAL "x86_64")
  set(BREVIKON_DEBIAN_ARCH amd64)
else()
  set(BREVIKON_DEBIAN_ARCH arm64)
endif()

set(BREVIKON_PACKAGE_MAINTAINER "The Brevikon authors <brevikon@example.org>"
  CACHE STRING "Maintainer field of the Debian package: a name and an address in <>")

# The copyright file in Debian's machine-readable form, with the licence's
# text from LICENSE: each line indented by a blank, an empty one as " .".
set(BREVIKON_COPYRIGHT_YEARS 2026-2027)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "\n$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(BREVIKON_COPYRIGHT ${CMAKE_BINARY_DIR}/copyright)
file(WRITE ${BREVIKON_COPYRIGHT} "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: brevikon

Files: *
Copyright: ${BREVIKON_COPYRIGHT_YEARS} the Brevikon authors
License: Expat
 ${licence}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)

# The changelog in Debian's form, made from NEWS.md (which lists what each
# version brought) and gzip'd as the manual pages are.
set(changelog ${CMAKE_BINARY_DIR}/changelog)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -DNEWS=${CMAKE_SOURCE_DIR}/NEWS.md -DOUTPUT=${changelog}
    "-DMAINTAINER=${BREVIKON_PACKAGE_MAINTAINER}" -P ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake
  COMMAND gzip -9nf ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/NEWS.md ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${BREVIKON_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME brevikon)
set(CPACK_PACKAGE_VENDOR "The Brevikon authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns text documents into self-listing programs")
set(CPACK_PACKAGE_FILE_NAME brevikon-${PROJECT_VERSION}-${BREVIKON_DEBIAN_ARCH})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB;TGZ")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${BREVIKON_DEBIAN_ARCH})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BREVIKON_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description that apt show prints below the summary, each line
# within 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brevikon writes one executable file from a plain text document: started,
the file shows the document in a full-screen 80 x 25 text viewer with a
German user interface, framed windows, search, keyboard and mouse, in any
Linux terminal. The file needs nothing installed on the reader's machine.
.
The converter asks for names, margin and colours in a dialogue, or
converts in batch mode for scripts and pipes. Documents in UTF-8, UTF-16
and Windows-1252 are converted into code page 437. A file can be written
for readers on x86-64 or on aarch64.")

include(CPack)
