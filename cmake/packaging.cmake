# Packages of the installed program: `cpack -G DEB` (Debian), `cpack -G TGZ`
# and, for a Windows build, `cpack -G ZIP`.

# A compressed manual page and, for Debian, the copyright and changelog files
# in the form its policy asks for; none of them for Windows.
if(NOT WIN32)
find_program(GZIP_PROGRAM gzip)
set(quorvant_man ${PROJECT_SOURCE_DIR}/doc/quorvant.1)
if(GZIP_PROGRAM)
  set(quorvant_man ${PROJECT_BINARY_DIR}/quorvant.1.gz)
  add_custom_command(OUTPUT ${quorvant_man}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/doc/quorvant.1 > ${quorvant_man}
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/quorvant.1 VERBATIM)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog
            > ${PROJECT_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
  add_custom_target(quorvant_docs ALL DEPENDS ${quorvant_man} ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${quorvant_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME quorvant)
set(CPACK_PACKAGE_VENDOR "QUORVANT authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(QUORVANT_MAINTAINER "QUORVANT authors <quorvant@example.org>"
    CACHE STRING "Maintainer of the packages, as Name <address>")
set(CPACK_PACKAGE_CONTACT "${QUORVANT_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS hamradio-files)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Reads the logs of the 160 m and 80 m contest in three forms: the column\n"
    "logs a DOS contest logger wrote (each QSO line cut into fields by a\n"
    "column mask), and the ADIF and Cabrillo exports of any other logger.\n"
    "Finds the worked station's country in a country file (CTY.DAT), judges\n"
    "every QSO by the contest's rules and writes a scored summary and a\n"
    "Cabrillo 2.0 log.")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
endif()
include(CPack)
