# The layers of libVantorel.so, kept by the build. Each folder compiles as one object library whose
# only private include path is an include root of its own in the build tree: a folder that holds a
# symbolic link per folder (or single header) the layer may use, under the name it is included by
# (`host/BrowserFunctions.h`). A header of any other folder is simply not there, so including it
# across a forbidden arrow fails to compile. Public headers (include/) are open to every layer.
set(VANTOREL_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# vantorel_include_root(<name> [FOLDERS <folder>...] [HEADERS <folder/file.h>...]): lays out
# include-roots/<name>/ with a link for each folder and each single header (both relative to the
# project root), replacing what an earlier configure left there. Sets <name>_INCLUDE_ROOT.
function(vantorel_include_root name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;HEADERS" ${ARGN})
  set(root ${VANTOREL_INCLUDE_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(entry IN LISTS ARG_FOLDERS ARG_HEADERS)
    get_filename_component(parent ${root}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    # A folder no one has filled yet gets its link too, so its first file is reachable at once.
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${entry} ${root}/${entry} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${root})
  set(${name}_INCLUDE_ROOT ${root} PARENT_SCOPE)
endfunction()

# vantorel_layer(<folder> [USES <folder>...] [HEADERS <folder/file.h>...] [LIBRARIES <lib>...]):
# the object library vantorel-<folder with / as ->, built from every .cpp of the folder (globbed, so
# new files are picked up at the next build), seeing its own folder, the folders it USES and the
# single HEADERS of other folders. A folder without sources yet makes no target.
function(vantorel_layer folder)
  cmake_parse_arguments(ARG "" "" "USES;HEADERS;LIBRARIES" ${ARGN})
  string(REPLACE "/" "-" name ${folder})
  set(target vantorel-${name})
  vantorel_include_root(${name} FOLDERS ${folder} ${ARG_USES} HEADERS ${ARG_HEADERS})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PRIVATE ${${name}_INCLUDE_ROOT})
  # PUBLIC so that the link dependencies reach libVantorel.so, which links the objects.
  target_link_libraries(${target} PUBLIC VantorelSystem ${ARG_LIBRARIES})
  vantorel_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY VANTOREL_LAYERS ${target})
endfunction()
