# The engine's layers, lowest first. A layer's sources may include headers of
# its own folder and of the layers before it in this list, never of a layer
# after it: zelvan_check_layer stops the configuration when one does, and the
# layer's library links only the libraries below it, so a call upward has to
# go through an interface handed down (the host, a callback).
set(ZELVAN_LAYERS base store state operations view program input interchange session app ui)
if(NOT ZELVAN_SOURCE)
  set(ZELVAN_SOURCE ${CMAKE_SOURCE_DIR})
endif()

function(zelvan_layer_rank layer out)
  list(FIND ZELVAN_LAYERS ${layer} rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# Reads every source of `layer` and fails on an include of a higher layer.
# ui and app stand side by side at the top: neither may include the other,
# except that the programs' own entry files (app/main.cpp, app/report3.cpp,
# and app/windowentry.cpp, the entry of the window module) start the window;
# they are in no library.
function(zelvan_check_layer layer)
  zelvan_layer_rank(${layer} own)
  file(GLOB sources ${ZELVAN_SOURCE}/${layer}/*.cpp ${ZELVAN_SOURCE}/${layer}/*.h
                    ${ZELVAN_SOURCE}/${layer}/*.def)
  set(faults "")
  foreach(src ${sources})
    get_filename_component(name ${src} NAME)
    if(layer STREQUAL "app" AND (name STREQUAL "main.cpp" OR name STREQUAL "report3.cpp" OR name STREQUAL "windowentry.cpp"))
      continue()
    endif()
    file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z0-9_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z0-9_]+)/.*" "\\1" target "${line}")
      zelvan_layer_rank(${target} theirs)
      if(theirs EQUAL -1)
        continue()
      endif()
      set(upward FALSE)
      if(theirs GREATER own)
        set(upward TRUE)
      endif()
      # The two top layers do not see each other.
      if(NOT target STREQUAL layer AND (layer STREQUAL "ui" OR layer STREQUAL "app")
         AND (target STREQUAL "ui" OR target STREQUAL "app"))
        set(upward TRUE)
      endif()
      if(upward)
        string(STRIP "${line}" line)
        list(APPEND faults "${layer}/${name}: ${line}")
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Upward include (a layer may include only the layers below it):\n  ${text}")
  endif()
endfunction()

# zelvan_layer(NAME [BELOW] [EXCLUDE file ...]): the library zelvan_NAME of
# the folder NAME, linked to the library of the layer BELOW (which brings the
# rest below it).
function(zelvan_layer name)
  cmake_parse_arguments(L "" "" "EXCLUDE" ${ARGN})
  set(below ${L_UNPARSED_ARGUMENTS})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  foreach(x ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${name}/${x})
  endforeach()
  zelvan_check_layer(${name})
  add_library(zelvan_${name} STATIC ${sources})
  target_include_directories(zelvan_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(zelvan_${name} PRIVATE -Wall -Wextra)
  if(below)
    target_link_libraries(zelvan_${name} PUBLIC zelvan_${below})
  endif()
endfunction()
