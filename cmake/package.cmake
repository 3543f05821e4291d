# SPDX-License-Identifier: GPL-3.0-or-later
# `make package` (scripts/package.sh): a Debian package by CPack from what cmake/install.cmake
# installs. Its Depends come from the binary's libraries through dpkg-shlibdeps, and netbase
# for /etc/services, where the probes look their ports up.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tethrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps an idle network connection from being hung up")
# The synopsis above; this, the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Links that drop when no traffic passes for a while, such as dial-up and some
mobile and metered lines, stay up with Tethrin: at a fixed interval it holds
short TCP conversations with standard services (echo, discard, FTP, telnet,
SMTP, daytime) on one host. It lives in the notification area.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TETHRIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS netbase)
# Qt's own translations, for the standard buttons in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
