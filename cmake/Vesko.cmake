# Helpers shared by the project's CMake files.

# vesko_layer_library(NAME DIR [DEPS...] [EXCLUDE REGEX...]): an object library of every
# source below DIR but those matching an EXCLUDE pattern (sources another target builds).
# Types register through each layer's RegisterTypes(), not from static initialisers; an
# executable links the layers it uses (see vesko_link_layers), its own and those below.
function(vesko_layer_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "EXCLUDE")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(pattern ${layer_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT srcs)
    # A layer with nothing in it yet still links.
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${empty}" "")
    set(srcs "${empty}")
  endif()
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${layer_UNPARSED_ARGUMENTS})
endfunction()

# Links the named layers (all of their objects) into an executable.
function(vesko_link_layers target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE ${lib})
  endforeach()
endfunction()

# vesko_test_dir(DIR LAYER LIBS...): one GoogleTest executable per test folder, named after
# the folder path (tests/engine/core -> test_engine_core). Its main registers LAYER's types
# (engine, framework, sdk or game: LAYER/RegisterTypes.h), which LIBS must hold.
function(vesko_test_dir dir layer)
  if(dir MATCHES "/tests/game$")
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  else()
    file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  endif()
  if(NOT srcs)
    return()
  endif()
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/tests" "${dir}")
  string(REPLACE "/" "_" name "test_${rel}")
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/main/TestMain.cpp)
  vesko_link_layers(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE vesko_test_support GTest::gtest GTest::gmock)
  set(namespaces engine engine framework VeskoFramework sdk VeskoSDK game game)
  list(FIND namespaces ${layer} at)
  math(EXPR at "${at} + 1")
  list(GET namespaces ${at} ns)
  target_compile_definitions(${name} PRIVATE
    VESKO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VESKO_BINARY_DIR="${PROJECT_BINARY_DIR}"
    VESKO_TEST_TYPES_HEADER="${layer}/RegisterTypes.h"
    VESKO_TEST_REGISTER_TYPES=${ns}::RegisterTypes)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VESKO_RESOURCES=${PROJECT_SOURCE_DIR}/resources")
endfunction()
