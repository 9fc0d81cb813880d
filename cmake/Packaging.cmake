# A Debian package of what `cmake --install` puts in place: `cpack -G DEB` in the
# build folder writes orvane-office_<version>_<arch>.deb. Its Depends come from
# dpkg-shlibdeps (dpkg-dev), which names the Debian packages that ship the libraries
# the executables are linked against.
set(CPACK_PACKAGE_NAME "${ORVANE_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${ORVANE_VERSION}")
set(CPACK_PACKAGE_VENDOR "${ORVANE_PUBLISHER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ORVANE_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "Reads and lightly edits Word, spreadsheet, presentation and PDF files on the local machine. Nothing is uploaded.")
set(CPACK_PACKAGE_CONTACT "${ORVANE_PUBLISHER}")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "editors")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The embedded page draws its Chinese interface text with a CJK font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")

include(CPack)
