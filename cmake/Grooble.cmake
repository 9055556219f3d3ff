# Shared build helpers. Every module folder owns its own CMakeLists.txt.

function(grooble_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(GROOBLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(GROOBLE_SANITIZE AND GROOBLE_SANITIZE_THREAD)
  message(FATAL_ERROR "GROOBLE_SANITIZE and GROOBLE_SANITIZE_THREAD cannot be combined")
endif()
if(GROOBLE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(GROOBLE_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# A source named in a CMakeLists that is not on disk stops the configure, naming the file and
# the list that names it: a build that quietly drops a file is a different program.
function(grooble_require_sources)
  foreach(src ${ARGN})
    if(IS_ABSOLUTE "${src}")
      set(full "${src}")
    else()
      set(full "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
    endif()
    if(NOT EXISTS "${full}")
      message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE} names ${src}, which does not exist (${full})")
    endif()
  endforeach()
endfunction()

# A static library of ours: grooble_library(NAME SOURCES ... DEPS ...)
function(grooble_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  grooble_require_sources(${L_SOURCES})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC_DEPS} PRIVATE ${L_DEPS})
  grooble_warnings(${name})
endfunction()

# A GoogleTest executable registered with CTest; LABELS tag its cases (ctest -L).
function(grooble_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  grooble_require_sources(${T_SOURCES})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    GROOBLE_ASSETS_DIR="${GROOBLE_ASSETS_DIR}"
    GROOBLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  grooble_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES PROPERTIES
    ENVIRONMENT "GROOBLE_ASSETS_DIR=${GROOBLE_ASSETS_DIR}" LABELS "${T_LABELS}")
endfunction()

function(grooble_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  grooble_require_sources(${B_SOURCES})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE GROOBLE_ASSETS_DIR="${GROOBLE_ASSETS_DIR}")
endfunction()

# Adds every direct child folder of DIR that has a CMakeLists.txt, in name order.
function(grooble_add_children dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()
