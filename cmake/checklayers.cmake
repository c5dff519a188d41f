# cmake -DZELVAN_SOURCE=DIR -P cmake/checklayers.cmake: the include check of
# every layer of the tree at DIR, as the configuration runs it.
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
foreach(layer ${ZELVAN_LAYERS})
  zelvan_check_layer(${layer})
endforeach()
message(STATUS "layers: no upward include")
