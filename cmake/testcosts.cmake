# test_costs(name seconds ...): the seconds each longer test took on two
# processors, as its COST. ctest starts the longest first, so that a run on
# few processors does not end waiting on one; a test not listed starts last.
function(test_costs)
  set(costs ${ARGN})
  while(costs)
    list(POP_FRONT costs name seconds)
    set_tests_properties(${name} PROPERTIES COST ${seconds})
  endwhile()
endfunction()
