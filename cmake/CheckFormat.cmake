# Fails when any C++ file of the project differs from what clang-format makes of it.
find_program(CLANG_FORMAT clang-format REQUIRED)
file(GLOB_RECURSE _files ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(FILTER _files EXCLUDE REGEX "^${SOURCE_DIR}/(build[^/]*|\\.git)/")
list(FILTER _files EXCLUDE REGEX "/corpus/")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${_files} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "Unformatted files above; run: clang-format -i <file>")
endif()
