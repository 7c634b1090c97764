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

# pelm_add_test(<name> SOURCES <files...> [LINKS <targets...>] [LABEL <label>])
#
# A GoogleTest program built as a module of its own, so that it starts like every program.
function(pelm_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LINKS" ${ARGN})
  pelm_add_module(${name} EXECUTABLE SOURCES ${ARG_SOURCES} $<TARGET_OBJECTS:PelmTestMain>
                  LINKS GTest::gtest ${ARG_LINKS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/PelmObjects/testing)
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_LABEL)
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL})
  endif()
endfunction()
