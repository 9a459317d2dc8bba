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
  set(visited ${visited} PARENT_SCOPE)
endfunction()

# The macros of Qt Test that a precompiled header reads, alike for every test
# and the tests' precompiled headers: Qt Test's build folder (for
# QFINDTESTDATA, which no test uses) and no source folder.
function(lumivex_test_macros target)
  set_target_properties(${target} PROPERTIES QT_TESTCASE_BUILDDIR ${PROJECT_BINARY_DIR} LUMIVEX_TEST ON)
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_SOURCEDIR)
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

  # The tests read Qt Test besides: two more, with Qt Gui's and Qt Widgets'
  # own parts of it (QT_WIDGETS_LIB chooses them). GCC takes a precompiled
  # header only where the macros it reads are defined alike, so every test
  # links Qt Gui (tests/CMakeLists.txt) and names one build folder for Qt
  # Test's data files (none is read), and the source folder's name Qt Test
  # would take is left undefined.
  foreach(kind gui widgets)
    add_executable(lumivex_pch_test_${kind} EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch/main.cpp)
    target_link_libraries(lumivex_pch_test_${kind} PRIVATE Qt6::Gui Qt6::Test)
    if(kind STREQUAL "widgets")
      target_link_libraries(lumivex_pch_test_${kind} PRIVATE Qt6::Widgets)
    endif()
    lumivex_test_macros(lumivex_pch_test_${kind})
    target_precompile_headers(lumivex_pch_test_${kind} PRIVATE ${LUMIVEX_PCH_HEADERS} <QtTest/QTest>)
  endforeach()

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
      get_target_property(is_test ${target} LUMIVEX_TEST)
      if(is_test)
        if("Qt6::Widgets" IN_LIST visited)
          set(host lumivex_pch_test_widgets)
        else()
          set(host lumivex_pch_test_gui)
        endif()
      endif()
      if(gui AND NOT target MATCHES "^lumivex_pch_")
        target_precompile_headers(${target} REUSE_FROM ${host})
      endif()
      # A test includes its own moc output (test_x.moc) and no header of the
      # tests declares a Q_OBJECT, so moc's file of the target is empty: it
      # is compiled without loading the precompiled header.
      if(is_test)
        get_target_property(binary ${target} BINARY_DIR)
        set_source_files_properties(${binary}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
          PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endwhile()
endfunction()
