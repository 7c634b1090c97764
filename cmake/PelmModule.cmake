include(${CMAKE_CURRENT_LIST_DIR}/PelmVersion.cmake)

# pelm_add_module(<name> SHARED|EXECUTABLE SOURCES <files...> [LINKS <targets...>])
#
# Adds a module of the suite: a shared library or a program that carries its own copy of the
# start-up part, is built with hidden visibility and links the object library core first.
function(pelm_add_module name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  if(kind STREQUAL "SHARED")
    add_library(${name} SHARED $<TARGET_OBJECTS:PelmStartup> ${ARG_SOURCES})
  elseif(kind STREQUAL "EXECUTABLE")
    add_executable(${name} $<TARGET_OBJECTS:PelmStartup> $<TARGET_OBJECTS:PelmProgramMain> ${ARG_SOURCES})
  else()
    message(FATAL_ERROR "pelm_add_module: unknown kind ${kind}")
  endif()
  # The core comes first so that its allocation operators serve the whole process; every module
  # carries its own copy of the toolset.
  target_link_libraries(${name} PRIVATE PelmObj PelmObjectsHeaders ${ARG_LINKS} Toolset ${CMAKE_DL_LIBS}
                        Threads::Threads)
  pelm_add_version_info(${name})
endfunction()

# The precompiled header of the test programs: GoogleTest, the standard headers and the object
# library's core headers. It is compiled once, by an object library with the flags of a test
# program, and every test program reuses it.
set(PELM_TEST_PCH_HEADER ${PROJECT_SOURCE_DIR}/src/PelmObjects/testing/TestPrecompiled.h)
function(pelm_test_pch_owner)
  if(TARGET PelmTestPch)
    return()
  endif()
  add_library(PelmTestPch OBJECT ${PROJECT_SOURCE_DIR}/src/PelmObjects/testing/TestPrecompiled.cpp)
  # Test programs are position-independent executables: the header must be compiled the same way.
  set_target_properties(PelmTestPch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(PelmTestPch PRIVATE -fPIE)
  target_link_libraries(PelmTestPch PRIVATE PelmObjectsHeaders GTest::gtest)
  target_include_directories(PelmTestPch PRIVATE ${PROJECT_SOURCE_DIR}/src/PelmObjects/testing)
  target_precompile_headers(PelmTestPch PRIVATE ${PELM_TEST_PCH_HEADER})
endfunction()

# pelm_precompile_module(<target> [UNITY])
#
# Gives a library with many sources a precompiled header of its own, made of the standard and core
# headers most of its sources include; UNITY also compiles its sources in batches (nothing of either
# when PELM_FAST_BUILD is off). Only for shared libraries: a static library compiled in batches would
# bring whole batches, with their registrations and dependencies, into every module that links it.
function(pelm_precompile_module target)
  cmake_parse_arguments(ARG "UNITY" "" "" ${ARGN})
  if(PELM_FAST_BUILD)
    target_precompile_headers(${target} PRIVATE
                              ${PROJECT_SOURCE_DIR}/src/PelmObjects/precompiled/ModulePrecompiled.h)
    if(ARG_UNITY)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
  endif()
endfunction()

# pelm_add_test(<name> SOURCES <files...> [LINKS <targets...>] [LABEL <label>] [NO_PCH])
#
# A GoogleTest program built as a module of its own, so that it starts like every program. Its
# sources are compiled as a unity build over the shared precompiled header; NO_PCH leaves the header
# out, for programs built with other code-generation flags (sanitizers), which could not use it.
function(pelm_add_test name)
  cmake_parse_arguments(ARG "NO_PCH" "LABEL" "SOURCES;LINKS" ${ARGN})
  pelm_add_module(${name} EXECUTABLE SOURCES ${ARG_SOURCES} $<TARGET_OBJECTS:PelmTestMain>
                  LINKS GTest::gtest ${ARG_LINKS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/PelmObjects/testing)
  if(PELM_FAST_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    if(NOT ARG_NO_PCH)
      pelm_test_pch_owner()
      target_precompile_headers(${name} REUSE_FROM PelmTestPch)
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_LABEL)
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL})
  endif()
endfunction()

# pelm_add_asan_test(<name> <pelm_add_test arguments>): the same tests again under AddressSanitizer
# and LeakSanitizer in an ordinary build. A build whose flags already name a sanitizer (the asan
# and tsan presets) runs the plain program under it, and ThreadSanitizer cannot be combined with
# AddressSanitizer, so no variant is made there.
function(pelm_add_asan_test name)
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    return()
  endif()
  pelm_add_test(${name} NO_PCH ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=address -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=address)
endfunction()
