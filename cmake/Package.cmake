# `cpack -G DEB` in a Release build makes lumivex_VERSION-RELEASE_ARCH.deb
# (scripts/package.sh does all of it). The libraries it needs come from
# dpkg-shlibdeps (dpkg-dev); the Qt platform plugins, Qt's own translations
# and the Chinese font are loaded at run time, so they are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivex)
set(CPACK_PACKAGE_VENDOR "Lumivex developers")
set(CPACK_PACKAGE_CONTACT "Lumivex developers <maintainers@users.noreply.c-seed-ccc29145.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make a moving view out of one still picture")
set(CPACK_PACKAGE_DESCRIPTION "\
Lumivex pans a frame across one still picture: load a JPEG, PNG, BMP, GIF, HEIC,
AVIF, WebP, TIFF or JPEG XL picture (16-bit and gigapixel scans too), choose a frame of one of four sizes, place the picture at the views
you want and record each with a speed; playback glides from view to view at
an even rate.

The pan is exported as an MP4 (H.264) video, an animated GIF or numbered PNG
frames, from the window or with the command-line program lumivex-render.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lumivex.github.io/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei, opencv-data")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The Debian changelog names the version the package gets.
file(STRINGS packaging/changelog changelog_head LIMIT_COUNT 1)
set(package_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
if(NOT changelog_head MATCHES "^lumivex \\(${package_version}\\) ")
  message(FATAL_ERROR "packaging/changelog must start with an entry for ${package_version}, not: ${changelog_head}")
endif()

include(CPack)
