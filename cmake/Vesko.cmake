# Helpers shared by the project's CMake files.

# The headers nearly every source includes: the object model and reflection of engine/core,
# with nlohmann-json under them, parse for longer than most sources take to compile. One
# precompiled copy serves every target whose flags match (a PCH is only valid for the flags it
# was built with); the tests' adds GoogleTest.
set(VESKO_PCH_HEADERS
  <memory> <string> <vector> <functional> <unordered_map>
  <nlohmann/json.hpp>
  "${PROJECT_SOURCE_DIR}/engine/core/Reflect.h" "${PROJECT_SOURCE_DIR}/engine/core/TypeBuilder.h"
  "${PROJECT_SOURCE_DIR}/engine/core/GameObject.h" "${PROJECT_SOURCE_DIR}/engine/core/Behaviour.h"
  "${PROJECT_SOURCE_DIR}/engine/core/Scene.h" "${PROJECT_SOURCE_DIR}/engine/core/World.h"
  "${PROJECT_SOURCE_DIR}/engine/core/Resources.h")
set(VESKO_TEST_PCH_HEADERS ${VESKO_PCH_HEADERS} <gtest/gtest.h>)

# vesko_precompile(TARGET OWNER HEADERS...): TARGET uses OWNER's precompiled HEADERS, or
# builds them itself when it is OWNER.
function(vesko_precompile target owner)
  if(NOT VESKO_PCH)
    return()
  endif()
  if(target STREQUAL owner)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  else()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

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
  # The first layer of the same flags builds the precompiled headers, the later ones reuse it.
  if(name IN_LIST VESKO_FUZZ_LAYERS)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    vesko_precompile(${name} ${name} ${VESKO_PCH_HEADERS})
  else()
    get_property(owner GLOBAL PROPERTY VESKO_LAYER_PCH)
    if(NOT owner)
      set(owner ${name})
      set_property(GLOBAL PROPERTY VESKO_LAYER_PCH ${name})
    endif()
    vesko_precompile(${name} ${owner} ${VESKO_PCH_HEADERS})
  endif()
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
  set(namespaces engine engine framework VeskoFramework sdk VeskoSDK game game)
  list(FIND namespaces ${layer} at)
  math(EXPR at "${at} + 1")
  list(GET namespaces ${at} ns)
  # The layer goes into the executable's own main, not onto its command line: every test
  # executable keeps the same definitions, so they share one set of precompiled headers.
  set(main "${CMAKE_CURRENT_BINARY_DIR}/${name}_main.cpp")
  set(text "#define VESKO_TEST_TYPES_HEADER \"${layer}/RegisterTypes.h\"\n"
           "#define VESKO_TEST_REGISTER_TYPES ${ns}::RegisterTypes\n"
           "#include \"tests/support/main/TestMain.cpp\"\n")
  string(CONCAT text ${text})
  file(CONFIGURE OUTPUT "${main}" CONTENT "${text}" @ONLY)
  add_executable(${name} ${srcs} ${main})
  vesko_link_layers(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE vesko_test_support GTest::gtest GTest::gmock)
  # Built with the engine's definitions, which the support library does not see: the first
  # test executable builds the tests' precompiled headers, the others reuse them.
  # The window's tests take SDL2's definitions (_REENTRANT) too, so they build their own.
  get_property(owner GLOBAL PROPERTY VESKO_TEST_PCH)
  if("vesko_desktop" IN_LIST ARGN)
    set(owner ${name})
  elseif(NOT owner)
    set(owner ${name})
    set_property(GLOBAL PROPERTY VESKO_TEST_PCH ${name})
  endif()
  vesko_precompile(${name} ${owner} ${VESKO_TEST_PCH_HEADERS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VESKO_RESOURCES=${PROJECT_SOURCE_DIR}/resources")
endfunction()
