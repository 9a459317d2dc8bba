# Makes the tests' home and XDG folders anew, empty: run as the setup of the
# "test_home" fixture, once for each ctest run. Usage: cmake -DROOT=DIR -P FreshHome.cmake
file(REMOVE_RECURSE "${ROOT}")
foreach(folder home config data cache state)
  file(MAKE_DIRECTORY "${ROOT}/${folder}")
endforeach()
