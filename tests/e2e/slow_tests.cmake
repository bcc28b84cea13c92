# Read by ctest after the tests are discovered: the tests that kill a program in loops are
# labelled slow, so CI can run them in one stage only (ctest -L slow, -LE slow).
foreach(test
    "Corrections/TillKillE2E.EveryOperationIsWholeAfterAKillAndAKilledRestart/VoidSale"
    "Corrections/TillKillE2E.EveryOperationIsWholeAfterAKillAndAKilledRestart/UndoReclaim")
  set_tests_properties("${test}" PROPERTIES LABELS slow)
endforeach()
