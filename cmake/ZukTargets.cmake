# Helpers that keep the build declarative: libraries are the sources of a
# folder, and every executable gets a function table generated from the
# registrations in the sources it links.

# zuk_glob_library(NAME DIR [EXCLUDE files...]): a static library of DIR/**/*.cpp.
function(zuk_glob_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${ex})
  endforeach()
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
endfunction()

# zuk_scan_cache(DIRS...): reads the sources every executable shares (DIRS)
# once into <build>/generated/scan_cache.pickle, from which each function table
# takes what is unchanged (tools/gen_function_table.py --warm-cache, --cache).
# The same step holds the game's sources to their rules once for every table
# (--game-rules): a routine outside its folder's namespace, a second name for a
# data address of the image, or a constant inside a declared record, stops the
# build before any table is generated.
function(zuk_scan_cache)
  set(all_sources)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND all_sources ${found})
  endforeach()
  set(cache ${CMAKE_BINARY_DIR}/generated/scan_cache.pickle)
  add_custom_command(
    OUTPUT ${cache}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen_function_table.py --warm-cache --game-rules ${cache}
            ${ARGN}
    DEPENDS ${all_sources} ${CMAKE_SOURCE_DIR}/tools/gen_function_table.py
    COMMENT "Reading the registrations the executables share"
    VERBATIM)
  add_custom_target(zuk_scan_cache DEPENDS ${cache})
  set_property(GLOBAL PROPERTY ZUK_SCAN_CACHE ${cache})
endfunction()

# zuk_function_table(TARGET DIRS...): generates TARGET's function table and
# symbol list (<build>/generated/TARGET_function_table.cpp and
# TARGET_symbols.txt) from the registrations found in the sources of DIRS, and
# adds the table to TARGET. The headers of DIRS are read too: for where pending
# routines are declared, and for alias declarations, which stop the build; the
# game's rules are checked by the shared scan (zuk_scan_cache) or, without
# one, by each table. For
# the main program (the target named after the project) the generator also
# writes <build>/pending_routines.txt and prints how many routines are pending.
function(zuk_function_table target)
  set(all_sources)
  foreach(dir ${ARGN})
    if(IS_DIRECTORY ${dir})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
      list(APPEND all_sources ${found})
    else()
      list(APPEND all_sources ${dir})
    endif()
  endforeach()
  list(SORT all_sources)
  set(out ${CMAKE_BINARY_DIR}/generated/${target}_function_table.cpp)
  set(symbols ${CMAKE_BINARY_DIR}/generated/${target}_symbols.txt)
  set(outputs ${out} ${symbols})
  set(pins ${CMAKE_SOURCE_DIR}/tools/placeholder_pins.inc)
  set(options --root ${CMAKE_SOURCE_DIR} --symbols ${symbols} --pins ${pins})
  get_property(cache GLOBAL PROPERTY ZUK_SCAN_CACHE)
  if(cache)
    list(APPEND options --cache ${cache})
    add_dependencies(${target} zuk_scan_cache)
  else()
    # No shared scan to hold the game's rules once: this table checks them.
    list(APPEND options --game-rules)
  endif()
  if(target STREQUAL PROJECT_NAME)
    list(APPEND outputs ${CMAKE_BINARY_DIR}/pending_routines.txt)
    list(APPEND options --pending-list ${CMAKE_BINARY_DIR}/pending_routines.txt)
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen_function_table.py ${options} ${out} ${all_sources}
    DEPENDS ${all_sources} ${cache} ${pins} ${CMAKE_SOURCE_DIR}/tools/gen_function_table.py
    COMMENT "Generating the function table of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# zuk_unity_batches(TARGET BATCH SOURCES files... [ALONE files...]): TARGET
# compiles as a unity build: the SOURCES of one folder together, in batches of
# at most BATCH files in name order, so the headers they share are parsed and
# the templates they share instantiated once per batch and not once per file.
# Files of different folders never share a batch, so a file moved or added
# changes only its own folder's batches. The ALONE files (paths relative to
# the source folder) and sources not listed compile by themselves. A BATCH of
# 0 leaves TARGET as it is.
function(zuk_unity_batches target batch)
  cmake_parse_arguments(ARG "" "" "SOURCES;ALONE" ${ARGN})
  if(NOT batch GREATER 0)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(sources ${ARG_SOURCES})
  list(SORT sources)
  foreach(source ${sources})
    file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${source})
    if(path IN_LIST ARG_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    get_filename_component(dir ${path} DIRECTORY)
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" folder "${dir}")
    if(NOT DEFINED count_${folder})
      set(count_${folder} 0)
    endif()
    math(EXPR index "${count_${folder}} / ${batch}")
    math(EXPR count_${folder} "${count_${folder}} + 1")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${folder}_${index})
  endforeach()
endfunction()

# The headers every file of TARGET reads before its own: precompiled under GCC
# (zuk_shared_headers(target HEADERS...), or REUSE_FROM another target's), and
# under clang included by each file (-include), since clang parses them about as
# fast as it reads them precompiled and its precompiled headers hold the absolute
# paths of the clone that built them, which would keep the compiler cache from
# serving anything compiled against them to another clone. Either way every file
# sees the same code.
function(zuk_shared_headers target)
  cmake_parse_arguments(ARG "" "REUSE_FROM" "" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(headers ${ARG_UNPARSED_ARGUMENTS})
    if(ARG_REUSE_FROM)
      get_target_property(headers ${ARG_REUSE_FROM} ZUK_SHARED_HEADERS)
    endif()
    foreach(header ${headers})
      string(REGEX REPLACE "^<(.*)>$" "\\1" name "${header}")
      target_compile_options(${target} PRIVATE "SHELL:-include ${name}")
    endforeach()
    set_target_properties(${target} PROPERTIES ZUK_SHARED_HEADERS "${headers}")
  elseif(ARG_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${ARG_UNPARSED_ARGUMENTS})
    set_target_properties(${target} PROPERTIES ZUK_SHARED_HEADERS "${ARG_UNPARSED_ARGUMENTS}")
  endif()
endfunction()
