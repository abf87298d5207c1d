# The Debian package: what the install rules put under the prefix for running a station (the
# install component Runtime: the programs, their own libraries in lib/<multiarch>/velta, the
# units, the account, the manual pages), in one package velta_<version>_<arch>.deb
# (scripts/package configures with the prefix /usr, builds and runs cpack). The libraries are
# private to the program, so the package has no soname of its own to offer and no headers; its
# dependencies come from what the programs and libraries link (dpkg-shlibdeps). xdg-utils,
# which the program starts to mail a file, Qt's own translations (its buttons and dialogs in
# the language of the settings) and Qt's Wayland platform (a desktop station on Wayland) are
# recommended. The maintainer scripts make the account and the data folder and do what
# debhelper does for units shipped disabled.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_NAME velta)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Velta")
set(CPACK_PACKAGE_CONTACT "Velta maintainers <velta@velta.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "collects punch records from time-attendance clock terminals")
set(CPACK_PACKAGE_DESCRIPTION
    "Velta reaches clocks over serial lines, dial-up modems, TCP and UDP,\n\
downloads their stored punches into text files, converts and ships them\n\
(FTP, remote command by rsh), and lets an operator administer clocks,\n\
cards, companies and users. velta-init makes a station's first data\n\
folder; the systemd units run a station as the account velta in\n\
/var/lib/velta.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's own libraries are found in the package itself, not among the system's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_INSTALL_FULL_LIBDIR}/velta")
# deb-systemd-helper and deb-systemd-invoke; the account's tools when no systemd-sysusers is
# there.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "init-system-helpers (>= 1.50), passwd")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/debian/postinst"
                                       "${PROJECT_SOURCE_DIR}/packaging/debian/prerm"
                                       "${PROJECT_SOURCE_DIR}/packaging/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
