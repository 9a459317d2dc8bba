# What `cmake --install` and the package put under the prefix, besides the two
# programs (app/CMakeLists.txt): the help document, the desktop entry, the
# AppStream metainfo, the icons, the manual pages (compressed at build time)
# the copyright and Debian changelog files, and the sample picture with its
# node list as an example (named in the manual pages).
set(LUMIVEX_APP_ID io.github.lumivex.Lumivex)
set(LUMIVEX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/lumivex)

install(FILES assets/说明.html DESTINATION ${CMAKE_INSTALL_DATADIR}/lumivex)
install(FILES assets/${LUMIVEX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/${LUMIVEX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY assets/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
  FILES_MATCHING PATTERN "lumivex.png" PATTERN "lumivex.svg")

# gzip -9n: the best compression and no name or time stamp, so that the same
# page always gives the same file.
set(compressed)
foreach(source assets/man/lumivex.1 assets/man/lumivex-render.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  if(name STREQUAL "changelog")
    set(name changelog.Debian)
  endif()
  set(output ${PROJECT_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/compressed
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/${source} ${output}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})
install(FILES ${PROJECT_BINARY_DIR}/compressed/lumivex.1.gz ${PROJECT_BINARY_DIR}/compressed/lumivex-render.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/compressed/changelog.Debian.gz DESTINATION ${LUMIVEX_DOC_DIR})
install(FILES assets/sample/landscape.jpg assets/sample/nodes.txt DESTINATION ${LUMIVEX_DOC_DIR}/examples)
