# Every test program's main: it gives the run a temporary home of its own.
add_library(suite_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp)
target_link_libraries(suite_test_main PUBLIC GTest::gtest GTest::gmock)

# suite_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT])
# Builds a GoogleTest executable and registers its cases with CTest.  QT tests run on
# the offscreen platform so they need no display, and carry the label "qt" (tools/
# other-desktop.sh runs them again under other fonts).
function(suite_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} suite_test_main)
  if(T_QT)
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
    # One screen, larger than every frame the tests give the program, whatever the
    # offscreen platform's own default: the program keeps its windows within the screen.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/cmake/TestScreen.json"
      LABELS qt)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# suite_benchmark(NAME SOURCES ... LIBS ...): built by ./test, run by hand; not built with
# TISUITE_BENCHMARKS off (the sanitizer build measures nothing).
function(suite_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(TARGET benchmark::benchmark AND TISUITE_BENCHMARKS)
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  endif()
endfunction()

# suite_core_library(NAME LIBS ...): a library made of every .cpp in this folder, and a
# test executable NAME_tests of every .cpp in tests/ when there is one.  Several people
# add files to the core folders; globbing keeps them from editing one list.
function(suite_core_library name)
  cmake_parse_arguments(L "" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
  else()
    add_library(${name} INTERFACE)
  endif()
  if(srcs)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  else()
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_LIBS})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    suite_test(${name}_tests SOURCES ${tests} LIBS ${name} ${L_TEST_LIBS})
    target_compile_definitions(${name}_tests PRIVATE
      TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
  endif()
endfunction()
