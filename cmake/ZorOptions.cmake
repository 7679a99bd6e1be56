# Compiler settings shared by every target of the project.

# Warnings are errors for our own code. Exceptions:
#  -Wno-missing-field-initializers: wire and task records are zero-initialised with {}.
#  -Wno-restrict with GCC 12 in optimised builds only: there it reports overlapping
#   copies inside std::string's own insert and replace (GCC bug 105329) for code as
#   plain as "T" + std::to_string(n). Debug builds and other compilers keep the warning.
set(ZOR_WARNING_EXCEPTIONS -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ZOR_WARNING_EXCEPTIONS $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()
function(zor_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror ${ZOR_WARNING_EXCEPTIONS})
endfunction()

if(ZOR_SANITIZE)
  string(REPLACE ";" "," _zor_san "${ZOR_SANITIZE}")
  add_compile_options(-fsanitize=${_zor_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_zor_san})
endif()

if(ZOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZOR_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  # Instrument the libraries for coverage; only fuzz targets link the fuzzer main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A library of the project: shared, warnings on, headers of its folder public.
function(zor_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  zor_target_warnings(${target})
endfunction()
