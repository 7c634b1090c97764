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

# pelm_add_test(<name> SOURCES <files...> [LINKS <targets...>] [LABEL <label>] [NO_PCH] [SHARDS <n>]
#               [TIMEOUT <seconds>] [ENV <VAR=value...>])
#
# A GoogleTest program built as a module of its own, so that it starts like every program. Its
# sources are compiled as a unity build over the shared precompiled header; NO_PCH leaves the header
# out, for programs built with other code-generation flags (sanitizers), which could not use it.
# SHARDS n deals its cases out over n tests that run side by side (see pelm_register_test); TIMEOUT
# and ENV apply to each of them.
function(pelm_add_test name)
  cmake_parse_arguments(ARG "NO_PCH" "LABEL;SHARDS;TIMEOUT" "SOURCES;LINKS;ENV" ${ARGN})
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
  pelm_register_test(${name} SHARDS ${ARG_SHARDS} TIMEOUT ${ARG_TIMEOUT} ENV ${ARG_ENV} LABELS ${ARG_LABEL}
                     COMMAND ${name})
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

# pelm_register_test(<name> [SHARDS <n>] [LABELS <labels...>] [TIMEOUT <seconds>] [ENV <VAR=value...>]
#                    COMMAND <command...>)
#
# Registers a GoogleTest program with CTest. With SHARDS n > 1 the program's cases are dealt out
# over n tests named <name>_1 ... <name>_n (PELM_TEST_SHARD, read by the test programs' main), which
# run side by side. ENV is added to each test's environment; a later property of a test's own
# environment is appended too (set_property(TEST ... APPEND PROPERTY ENVIRONMENT ...)), so that
# nothing set here is lost. Every test sees the DejaVu faces only (scripts/test-fonts.conf), so that
# what it draws and measures is the same whatever fonts the machine has. A test without TIMEOUT is stopped after PELM_TEST_TIMEOUT seconds, so
# that a hang costs minutes, not CTest's 25.
set(PELM_TEST_TIMEOUT 600)
function(pelm_register_test name)
  cmake_parse_arguments(ARG "" "SHARDS;TIMEOUT" "LABELS;COMMAND;ENV" ${ARGN})
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    set(tests ${name})
  else()
    set(tests)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      add_test(NAME ${name}_${number} COMMAND ${ARG_COMMAND})
      set_tests_properties(${name}_${number} PROPERTIES
                           ENVIRONMENT "PELM_TEST_SHARD=${number}/${ARG_SHARDS}")
      list(APPEND tests ${name}_${number})
    endforeach()
  endif()
  # Each test has a runtime folder of its own: what the programs of one test tell each other there
  # (the desktop notifications between processes) never reaches another test running beside it.
  foreach(test IN LISTS tests)
    set(runtime ${CMAKE_BINARY_DIR}/test-runtime/${test})
    file(MAKE_DIRECTORY ${runtime})
    file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "XDG_RUNTIME_DIR=${runtime}"
                 "FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/scripts/test-fonts.conf" ${ARG_ENV})
  endforeach()
  if(ARG_LABELS)
    set_tests_properties(${tests} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${PELM_TEST_TIMEOUT})
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# pelm_add_display_test(<name> COMMAND <program> [arguments...] [SCREEN <WxHxD>] [ENV <VAR=value...>]
#                       [SHARDS <n>] [TIMEOUT <seconds>] [LABELS <more labels...>] [WINDOW_MANAGER])
#
# A test program that needs a display: it runs on an X server of its own (scripts/display-test.sh:
# a private Xvfb, session bus, home and XDG folders), so display tests run side by side with each
# other and with the rest of the suite. Label "display". WINDOW_MANAGER runs a window manager
# (openbox) on that server, for tests where the focus is the window manager's.
set(PELM_DISPLAY_TEST_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/display-test.sh)
function(pelm_add_display_test name)
  cmake_parse_arguments(ARG "WINDOW_MANAGER" "SCREEN;SHARDS;TIMEOUT" "COMMAND;ENV;LABELS" ${ARGN})
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1280x1024x24)
  endif()
  set(command ${PELM_DISPLAY_TEST_SCRIPT} -s ${ARG_SCREEN})
  if(ARG_WINDOW_MANAGER)
    list(APPEND command -w)
  endif()
  list(APPEND command --)
  if(ARG_ENV)
    list(APPEND command env ${ARG_ENV})
  endif()
  list(APPEND command ${ARG_COMMAND})
  pelm_register_test(${name} SHARDS ${ARG_SHARDS} TIMEOUT ${ARG_TIMEOUT} LABELS display ${ARG_LABELS}
                     COMMAND ${command})
endfunction()

# pelm_keep_modules_loaded(<tests...>): in a build under AddressSanitizer, the tests run with a
# preloaded dlclose that unloads nothing (scripts/sanitizers/keep-modules.c), so that the leaks of
# the outside libraries they load and unload (the scanner backends) are reported under the names of
# those libraries, which the suppressions give. Nothing in other builds.
function(pelm_keep_modules_loaded)
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
    return()
  endif()
  if(NOT TARGET PelmKeepModules)
    # Not instrumented itself: it is preloaded into the test's other programs too (the X server).
    add_library(PelmKeepModules SHARED ${PROJECT_SOURCE_DIR}/scripts/sanitizers/keep-modules.c)
    target_compile_options(PelmKeepModules PRIVATE -fno-sanitize=all)
    target_link_options(PelmKeepModules PRIVATE -fno-sanitize=all)
  endif()
  foreach(test IN LISTS ARGN)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "LD_PRELOAD=$<TARGET_FILE:PelmKeepModules>")
  endforeach()
endfunction()
