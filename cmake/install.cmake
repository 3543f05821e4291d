# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where, by the GNU folder names: the program, its desktop entry and
# AppStream metadata, its icon in the hicolor theme, its manual page, its help page with what
# else is in res/help/, its translations, and its news. The Debian package (debian/) adds its
# copyright and changelog.
include(GNUInstallDirs)

set(TETHRIN_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TETHRIN_METAINFO org.tethrin.tethrin.metainfo.xml)
set(staged ${PROJECT_BINARY_DIR}/install)

install(TARGETS tethrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/desktop/tethrin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(res/desktop/${TETHRIN_METAINFO}.in ${staged}/${TETHRIN_METAINFO} @ONLY)
install(FILES ${staged}/${TETHRIN_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon at each size as the program draws it (32 the XPM, the rest from the SVG), and the SVG.
add_executable(tethrin_icon_export res/icon_export.cpp)
target_link_libraries(tethrin_icon_export PRIVATE tethrin_gui)
set(icon_files)
foreach(size ${TETHRIN_ICON_SIZES})
  list(APPEND icon_files ${staged}/icons/${size}.png)
  install(FILES ${staged}/icons/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tethrin.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}/icons
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:tethrin_icon_export> ${staged}/icons ${TETHRIN_ICON_SIZES}
  DEPENDS tethrin_icon_export
  COMMENT "Drawing the application icon for the icon theme")
install(FILES res/icons/jack.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME tethrin.svg)

# Manual page and the news for users, compressed as Debian wants them (best, no time stamp).
set(compressed)
foreach(source_path res/desktop/tethrin.1 NEWS)
  get_filename_component(source ${source_path} NAME)
  configure_file(${source_path} ${staged}/${source} @ONLY)
  add_custom_command(OUTPUT ${staged}/${source}.gz
    COMMAND gzip -9nkf ${staged}/${source}
    DEPENDS ${staged}/${source})
  list(APPEND compressed ${staged}/${source}.gz)
endforeach()
install(FILES ${staged}/tethrin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${staged}/NEWS.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(tethrin_install_files ALL DEPENDS ${icon_files} ${compressed})

# The help page and its pictures, whatever res/help/ holds, in the program's data folder: the
# help window looks there, beside the bin folder the program runs from. Not in the documentation
# folder, which a system may leave out.
file(GLOB help_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/help/*)
install(FILES ${help_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/tethrin/help)

# The translations, compiled, in the program's data folder too, where it looks for them.
install(FILES ${TETHRIN_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/tethrin/translations)
