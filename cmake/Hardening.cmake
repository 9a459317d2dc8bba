# The usual hardening of a Debian program: stack protector and stack clash
# protection, fortified C library calls (they need the optimizer, so only in
# optimized builds), full RELRO (read-only relocations, bound at start) and
# position-independent executables.
option(LUMIVEX_HARDEN "Build with stack protector, fortify, full RELRO and PIE" ON)
if(LUMIVEX_HARDEN)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
