# The Debian package: in a Release build, cpack -G DEB makes quill_<version>_<arch>.deb of the
# tree cmake --install makes under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "quill developers <quill-dev@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "top uploaders and downloaders bulletins for a dial-up bulletin board")
set(CPACK_PACKAGE_DESCRIPTION
    "quill reads the parameter file QUILL.DEF of a bulletin board's folder,
scans the board's upload and download logs, totals the files and bytes
of each caller over a range of dates, ranks the callers, and writes two
work files and a plain and an ANSI-colour bulletin for the board to show
its callers. It runs unattended from cron or a systemd timer, and paints
an 80x25 colour screen when it is run on a terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
