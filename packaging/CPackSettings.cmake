# Debian package settings, included from the top-level CMakeLists.txt before CPack.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velloran)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELLORAN_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "${VELLORAN_COMPANY_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Firebird database documenter")
set(CPACK_PACKAGE_DESCRIPTION
  "Velloran documents Firebird databases from their system catalogue. For the
domains, tables and views, stored procedures and generators chosen it produces
an HTML structure document, an INI descriptions file to fill in and keep beside
the database, a script of COMMENT ON statements and Pascal interface
declarations. The package holds the desktop program velloran and the command
line program velloran-doc; both open database files in-process with Firebird's
embedded engine or reach a Firebird server over TCP.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELLORAN_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, not linked: the embedded engine (Engine12 plugin), Qt's
# SVG image plugin for the window's icons and the Secret Service client that QtKeychain opens.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core")
if(VELLORAN_BUILD_GUI)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libqt6svg6, libsecret-1-0")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
