# Precompiled Qt headers: QtCore and QtGui's most used headers are compiled
# once per build and reused by every library, program and test that links Qt
# Gui (most of the build's time goes into reading them). GCC reuses a
# precompiled header only when the code-generating options match, so there are
# two: one compiled like the static libraries (-fPIC) and one like the
# programs (-fPIE). Where GCC finds one unusable it reads the headers as
# usual, so the result never depends on this. The fuzzers (clang, their own
# flags) and the standard-only layers do without.
option(LUMIVEX_PCH "Precompile the Qt headers once for all targets that use Qt Gui" ON)

set(LUMIVEX_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QObject> <QtCore/QString>
  <QtCore/QStringList> <QtCore/QTemporaryDir> <QtCore/QTimer> <QtGui/QColor> <QtGui/QImage> <QtGui/QPainter>
  <QtGui/QPixmap>
  <algorithm> <cstdint> <functional> <memory> <optional> <stdexcept> <string> <vector>)

function(lumivex_collect_links item out)
  if(NOT TARGET ${item} OR item IN_LIST visited)
    return()
  endif()
  list(APPEND visited ${item})
  get_target_property(type ${item} TYPE)
  set(links)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${item} LINK_LIBRARIES)
  endif()
  get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
  foreach(link IN LISTS links interface)
    if(TARGET ${link})
      get_target_property(aliased ${link} ALIASED_TARGET)
      if(aliased)
        set(link ${aliased})
      endif()
      lumivex_collect_links(${link} ignored)
    endif()
  endforeach()
  set(visited ${visited} PARENT_SCOPE)
endfunction()

function(lumivex_uses_qt_gui target out)
  set(visited)
  lumivex_collect_links(${target} ignored)
  set(${out} FALSE PARENT_SCOPE)
  if("Qt6::Gui" IN_LIST visited)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Every library and program of the project's folders (all but fuzz/) whose
# link closure holds Qt6::Gui reuses the precompiled headers.
function(lumivex_precompile_qt)
  if(NOT LUMIVEX_PCH)
    return()
  endif()
  add_library(lumivex_pch_library STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp)
  target_link_libraries(lumivex_pch_library PRIVATE Qt6::Gui)
  target_precompile_headers(lumivex_pch_library PRIVATE ${LUMIVEX_PCH_HEADERS})
  add_executable(lumivex_pch_program EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch/main.cpp)
  target_link_libraries(lumivex_pch_program PRIVATE Qt6::Gui)
  target_precompile_headers(lumivex_pch_program PRIVATE ${LUMIVEX_PCH_HEADERS})

  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    if(folder STREQUAL "${PROJECT_SOURCE_DIR}/fuzz")
      continue()
    endif()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        set(host lumivex_pch_library)
      elseif(type STREQUAL "EXECUTABLE")
        set(host lumivex_pch_program)
      else()
        continue()
      endif()
      lumivex_uses_qt_gui(${target} gui)
      if(gui AND NOT target MATCHES "^lumivex_pch_")
        target_precompile_headers(${target} REUSE_FROM ${host})
      endif()
    endforeach()
  endwhile()
endfunction()
