# The Debian package: `cpack -G DEB` in a build folder makes corvan-editor_VERSION_ARCH.deb of
# what `cmake --install` installs, under /usr.
#
# Its dependencies are computed from the programs (dpkg-shlibdeps); what they load only at run
# time is named by hand: the toolkit's platform plug-ins (the window cannot open without one),
# the fonts the window is laid out in, and libsqlite3, which the patch library loads at its
# first use (3.14.0 is the oldest that has every function it calls, as its symbols file gives). The desktop's caches (MIME database, desktop
# database, icon cache, man index) are refreshed as Debian packages have them refreshed: by the
# triggers of the packages that own them, which the package activates (packaging/debian/triggers;
# dpkg activates them from the paths of the files as well), not by scripts of its own.
set(CPACK_PACKAGE_NAME corvan-editor)
set(CPACK_PACKAGE_VENDOR "the Corvan Editor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "patch editor for the Corvan guitar multi-effects processor")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The desktop entry is written with the prefix of the install it belongs to: under DESTDIR the
# prefix is the package's /usr, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVAN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CORVAN_HOMEPAGE}")
# Below the summary, the synopsis; CPack indents it and marks its empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Every knob, slider, button and list of the editor's window is sent to the
device at once over MIDI as one System Exclusive message, so the device plays
the edited sound while you listen. Patches are opened from and saved to .syx
files and sent to the device whole.

Without a device the editor sends to a simulated one, whose monitor decodes
every message. corvan-patch checks, compares, sets and sends patch files from
the command line; corvan-device is the simulated device on a MIDI port of its
own.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The editor's relative relocations are packed (DT_RELR), which glibc reads from 2.36 on; the
# program names that as a version of its own (GLIBC_ABI_DT_RELR) without a symbol, which
# dpkg-shlibdeps does not see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, libsqlite3-0 (>= 3.14.0), libc6 (>= 2.36)")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
