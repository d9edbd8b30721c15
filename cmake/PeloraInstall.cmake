# The installed layout and the Debian package.
#
# The program, its tools, the four libraries and the language resource
# libraries share one private folder, <prefix>/lib/pelora, exactly as they
# share bin/ in the build: the binders look beside the program first (the
# program's folder is where /proc/self/exe resolves to) and kestra finds its
# text library beside itself. The help pages go to <prefix>/share/pelora. The
# commands in <prefix>/bin are relative symbolic links into that folder, so
# the tree can be moved to any prefix. RUNPATH $ORIGIN lets pelora-exif, which
# links libkestra.so, and any dlopen by bare name find the same folder.
#
# Targets come from their own folders; each is installed only when it exists.

set(PELORA_INSTALL_DIR lib/pelora)
set(PELORA_INSTALLED_PROGRAMS pelora pelora-exif corvel-replay)
set(PELORA_INSTALLED_LIBRARIES tessel lumora kestra corvel PeloraENU PeloraJPN kes3Enu kes3Jpn)

set(link_folder ${CMAKE_BINARY_DIR}/packaging/bin-links)
file(MAKE_DIRECTORY ${link_folder})
foreach(program ${PELORA_INSTALLED_PROGRAMS})
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${program} RUNTIME DESTINATION ${PELORA_INSTALL_DIR})
    file(CREATE_LINK ../${PELORA_INSTALL_DIR}/${program} ${link_folder}/${program} SYMBOLIC)
    install(FILES ${link_folder}/${program} DESTINATION bin)
  endif()
endforeach()
# pelora --version prints the version the package carries.
if(TARGET pelora)
  target_compile_definitions(pelora PRIVATE PELORA_VERSION_TEXT="${PROJECT_VERSION}")
endif()
foreach(library ${PELORA_INSTALLED_LIBRARIES})
  if(TARGET ${library})
    install(TARGETS ${library} LIBRARY DESTINATION ${PELORA_INSTALL_DIR})
  endif()
endforeach()
# The resource libraries' build copies the help pages into bin/help/<LANG>/.
# Installed they are architecture-independent data, under share/; the
# program finds them from its own folder through ../../share/pelora/help.
if(TARGET PeloraENU)
  install(DIRECTORY ${PELORA_BIN_DIR}/help DESTINATION share/pelora)
endif()

# The licence and the history, where Debian keeps them.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/pelora)

# Launcher, AppStream file, icons and man pages.
add_subdirectory(${CMAKE_SOURCE_DIR}/packaging ${CMAKE_BINARY_DIR}/packaging)

# cpack -G DEB: one package "pelora" installed under /usr. dpkg-shlibdeps
# derives the run-time dependencies from every ELF file in it; the Qt
# platform plugins are loaded by Qt at run time, so they are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelora)
set(CPACK_PACKAGE_VENDOR Halvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Until the project has a public address.
set(CPACK_PACKAGE_CONTACT "Pelora developers <maintainers@pelora.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture viewer with an Exif reader and mouse-stroke control")
# The extended description, below the summary: one line of the control
# file per line here, each under 80 columns.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Pelora opens a folder of pictures (JPEG, PNG, GIF, TIFF, BMP, WebP, HEIF,"
  "AVIF) and steps through them one at a time, jumps, retraces the pictures"
  "visited or runs a slide show. Each picture is shown fitted or zoomed,"
  "rotated in quarter turns and with display gamma, beside a side panel with"
  "its histograms and its Exif metadata, which it exports as CSV or HTML"
  "reports. Mouse strokes drawn over the picture step, zoom and rotate."
  "."
  "The package also holds pelora-exif, a command-line Exif reader with text"
  "and JSON output, and corvel-replay, which runs recorded mouse strokes"
  "through the stroke classifier.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PELORA_INSTALL_DIR})
# The SVG image plug-in (libqt6svg6) reads the viewer's bitmaps; no file of
# the package links the SVG library itself.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
# The Japanese interface shows the toolkit's own buttons and dialogs through
# its translations and needs a Japanese font; English needs neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdg-utils, hicolor-icon-theme, shared-mime-info, qt6-translations-l10n, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack adds ldconfig maintainer scripts for any shared object under
# /usr/lib/<folder>; ours are private to the program (found beside it, never
# through the linker cache), so the built package is rewritten without them
# (and without the compilers' .comment sections, which CPack's strip keeps).
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PeloraInstallNoLdconfig.cmake)
include(CPack)
