# What a desktop expects of an installed program besides the programs: icons
# at the usual sizes, the AppStream metadata that software centres show, the
# package's own documents; and the Debian package itself (`make package`,
# which configures a build folder of its own with the prefix /usr).

# Icons: the scalable one is installed with the program (src/); 48 and 128
# pixel ones are rendered from it when rsvg-convert (librsvg2-bin) is there,
# else the rendered copies kept in packaging/icons are installed.
find_program(BRX_RSVG_CONVERT rsvg-convert)
set(BRX_ICON_OUTPUTS)
foreach(size 48 128)
  set(icon ${CMAKE_CURRENT_SOURCE_DIR}/icons/${size}x${size}/duplicate-finder.png)
  if(BRX_RSVG_CONVERT)
    set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/duplicate-finder.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${BRX_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon} ${CMAKE_CURRENT_SOURCE_DIR}/duplicate-finder.svg
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/duplicate-finder.svg
      COMMENT "Rendering the ${size} px icon"
      VERBATIM)
    list(APPEND BRX_ICON_OUTPUTS ${icon})
  endif()
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
if(BRX_ICON_OUTPUTS)
  add_custom_target(brx_icons ALL DEPENDS ${BRX_ICON_OUTPUTS})
endif()

set(BRX_APPSTREAM_ID com.brennox.DuplicateFinder)
install(FILES ${BRX_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The package's documents: the copyright statement and the changelog,
# compressed as Debian wants it.
set(BRX_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${BRX_CHANGELOG_GZ}
  COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog ${BRX_CHANGELOG_GZ}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog
  VERBATIM)
add_custom_target(brx_changelog ALL DEPENDS ${BRX_CHANGELOG_GZ})
install(FILES debian/copyright ${BRX_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})

# The Debian package. The programs carry the install prefix (they look for
# their data in PREFIX/share/duplicate-finder), so a package is made only
# from a build configured with the prefix it installs to.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brennox)
set(CPACK_PACKAGE_CONTACT "Duplicate Finder maintainers <maintainers@duplicate-finder.invalid>")
set(BRX_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}" CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find duplicate files, MP3s, pictures and similar names")
set(CPACK_PACKAGE_DESCRIPTION "Duplicate Finder searches folders for byte-identical files, MP3 files
with similar tags, look-alike pictures or files with similar names, and
helps to clean them up: review the groups, mark files by hand or by rules,
then send them to the trash, delete them, move them or take them off the
list, without ever losing the last copy of a file.
.
This package holds the desktop program, the command line program
duplicate-finder-cli, the file-manager entries for Dolphin and Nautilus,
man pages and shell completions for bash, zsh and fish.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the X11 and Wayland
# platform plugins, the SVG support for the icon, and the image formats the
# picture mode reads through Qt.
# An icon theme for desktops that name none: breeze or Adwaita (see IconTheme.h).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libqt6svg6, qt6-image-formats-plugins, breeze-icon-theme | adwaita-icon-theme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dolphin | nautilus")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "
if(NOT \"${CMAKE_INSTALL_PREFIX}\" STREQUAL \"\${CPACK_PACKAGING_INSTALL_PREFIX}\")
  message(FATAL_ERROR \"This build looks for its data under ${CMAKE_INSTALL_PREFIX}, \"
    \"the package installs to \${CPACK_PACKAGING_INSTALL_PREFIX}: make the package with \"
    \"'make package' (packaging/build-package.sh).\")
endif()
")
include(CPack)
