# The Debian package of the two programs, ovrela and ovrela-cli, built by
# `cpack -G DEB` in a configured build folder (scripts/package does it from a
# release build). Bootpack, the Windows-side installer launcher, stays out.
#
# The package ships no maintainer scripts: the desktop entry, the MIME type and
# the icons are picked up by the file triggers of desktop-file-utils,
# shared-mime-info and the icon cache, as for every Debian package.

include(GNUInstallDirs)

set(VITRELLE_MAINTAINER "Vitrelle maintainers <maintainers@users.noreply.c-seed-5dded185.example>"
    CACHE STRING "The package's maintainer, as 'Name <address>'")
set(vitrelle_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vitrelle)
set(vitrelle_packaging_dir ${PROJECT_BINARY_DIR}/packaging)

# Debian wants documentation compressed with gzip -9n (no name or time in the
# header), so that the same sources give the same package.
function(vitrelle_gzip_at_configure source target)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
endfunction()

# The manual pages of both programs, with the version filled in.
foreach(program IN ITEMS ovrela ovrela-cli)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${program}.1.in
                 ${vitrelle_packaging_dir}/${program}.1 @ONLY)
  vitrelle_gzip_at_configure(${vitrelle_packaging_dir}/${program}.1
                             ${vitrelle_packaging_dir}/${program}.1.gz)
  install(FILES ${vitrelle_packaging_dir}/${program}.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The copyright file and a changelog entry for this version; its date honours
# SOURCE_DATE_EPOCH, which scripts/package sets to the last commit's time.
string(TIMESTAMP VITRELLE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${vitrelle_packaging_dir}/changelog
               @ONLY)
vitrelle_gzip_at_configure(${vitrelle_packaging_dir}/changelog
                           ${vitrelle_packaging_dir}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${vitrelle_packaging_dir}/changelog.gz
        DESTINATION ${vitrelle_docdir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vitrelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vitrelle maintainers")
set(CPACK_PACKAGE_CONTACT ${VITRELLE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lay pictures over one another with transparency")
set(CPACK_PACKAGE_DESCRIPTION
    "Vitrelle lays pictures over one another with transparency, so that you can
compare them, trace one over another or line them up. A project is a stack of
layers on one canvas: pictures from files, the clipboard or drag and drop,
rectangle and ellipse fills, and the canvas itself at the back. Each picture
can be moved, resized, scaled per axis, turned, flipped, inverted and faded,
and every change can be undone.

Saving writes the composite picture (PNG, JPEG, BMP or lossless WebP) and,
beside it, a self-contained .ovrelaproj project file that restores the stack
exactly. The command-line tool ovrela-cli renders, composes, compares and
aligns pictures and projects without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# vitrelle_<version>_<arch>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs link come from dpkg-shlibdeps. Qt loads the
# window system's platform plugin and the TIFF and WebP codecs as plugins,
# which no linker sees (Qt's own package only recommends the platform plugins,
# and without them the window program cannot start); the Japanese interface
# needs a font with Japanese glyphs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-japanese-gothic")

include(CPack)
