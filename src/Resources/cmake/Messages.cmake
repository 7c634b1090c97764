# Message resource libraries built from message tables (format: src/Resources/README.md).
#
# pelm_add_message_library(<component prefix> <table> LANGUAGES <number|Res>...)
#   One shared library per language, lib<prefix><language>.so ("Res" for the language-neutral one),
#   made of the start-up part, the common stub and the table. A translation of the table for
#   language n lies next to it as <table name>.<n>.msg; languages without one carry the table's
#   (English) texts and share one compiled table. The libraries join the target PelmMessageLibraries.
#
# pelm_add_string_table(<target> <table> <output file>)
#   Writes a bundle string table ("KEY" = "text";) from a message table when <target> is built.

# Cached, so that the functions work in the folders of other modules too.
set(PELM_MESSAGES_DIR ${CMAKE_CURRENT_LIST_DIR}/.. CACHE INTERNAL "The message resources folder")

# The interface languages the suite offers (the core's language numbers).
set(PELM_INTERFACE_LANGUAGES 0 1 2 3 4 5 6 7 8 9 14 15 16 17 20 22 23 24 26 27 62 63 64 65)

if(NOT TARGET PelmMessageGen)
  add_executable(PelmMessageGen ${PELM_MESSAGES_DIR}/generator/MessageGen.cpp)
  add_library(PelmMessageStub OBJECT ${PELM_MESSAGES_DIR}/stub/MessageLibrary.cpp)
  target_include_directories(PelmMessageStub PRIVATE ${PELM_MESSAGES_DIR}/stub)
  target_link_libraries(PelmMessageStub PRIVATE PelmObjectsHeaders)
  add_custom_target(PelmMessageLibraries)
endif()

# The compiled table of one text set (the table alone, or the table with a translation).
function(_pelm_message_table_object target table translation)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/messages/${target}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/messages
    COMMAND PelmMessageGen library ${out} ${table} ${translation}
    DEPENDS PelmMessageGen ${table} ${translation}
    COMMENT "Generating message table ${target}"
    VERBATIM)
  add_library(${target} OBJECT ${out})
  target_include_directories(${target} PRIVATE ${PELM_MESSAGES_DIR}/stub)
endfunction()

function(pelm_add_message_library prefix table)
  cmake_parse_arguments(ARG "" "" "LANGUAGES" ${ARGN})
  if(NOT ARG_LANGUAGES)
    message(FATAL_ERROR "pelm_add_message_library(${prefix}): no LANGUAGES")
  endif()
  get_filename_component(table ${table} ABSOLUTE)
  get_filename_component(tableDir ${table} DIRECTORY)
  get_filename_component(tableName ${table} NAME_WE)
  foreach(language ${ARG_LANGUAGES})
    set(translation ${tableDir}/${tableName}.${language}.msg)
    if(EXISTS ${translation})
      set(tableTarget MsgTable_${prefix}${language})
      _pelm_message_table_object(${tableTarget} ${table} ${translation})
    else()
      set(tableTarget MsgTable_${tableName})
      if(NOT TARGET ${tableTarget})
        _pelm_message_table_object(${tableTarget} ${table} "")
      endif()
    endif()
    set(library Msg_${prefix}${language})
    add_library(${library} SHARED $<TARGET_OBJECTS:PelmStartup> $<TARGET_OBJECTS:PelmMessageStub>
                $<TARGET_OBJECTS:${tableTarget}>)
    set_target_properties(${library} PROPERTIES OUTPUT_NAME ${prefix}${language})
    # A message library has no code beyond the stub: the core and the start-up part suffice.
    target_link_libraries(${library} PRIVATE PelmObj PelmObjectsHeaders ${CMAKE_DL_LIBS} Threads::Threads)
    set_target_properties(${library} PROPERTIES PELM_DESCRIPTION "${PELM_PRODUCT_NAME} messages ${prefix} ${language}")
    pelm_add_version_info(${library})
    add_dependencies(PelmMessageLibraries ${library})
  endforeach()
endfunction()

function(pelm_add_string_table target table output)
  get_filename_component(table ${table} ABSOLUTE)
  get_filename_component(outDir ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outDir}
    COMMAND PelmMessageGen strings ${output} ${table}
    DEPENDS PelmMessageGen ${table}
    COMMENT "Generating string table ${output}"
    VERBATIM)
  get_filename_component(name ${output} NAME_WE)
  add_custom_target(${target}_${name} DEPENDS ${output})
  add_dependencies(${target} ${target}_${name})
endfunction()
