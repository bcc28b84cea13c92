# The sales desk in the real program: a basket paid with change and one receipt; two tills
# paying for one item at once, and kesbo killed in the middle of a Pay (slow: real processes,
# twenty restarts).
if(TARGET kesbo)
  kesbo_add_e2e_test(desk_e2e_test SOURCES desk_e2e_test.cpp)
endif()
