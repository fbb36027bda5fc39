# Helpers that keep the per-directory CMakeLists files short and uniform.
#
#   ambrel_library(<name> [HEADER_ONLY] SRCS <files...> DEPS <targets...>)
#     Defines the library target ambrel_<name> with the alias ambrel::<name>.
#     Includes are rooted at the source tree, so code includes "platform/errors/error.h".
#     DEPS are public: a package's headers expose the types of the packages it uses.
#
#   ambrel_test(<name> SRCS <files...> DEPS <targets...> [LABELS <labels...>] [NO_MAIN]
#               [WORKING_DIRECTORY <dir>] [RUN_WITH <command...>])
#     Defines a GoogleTest executable <name> registered with CTest as one test.
#     It links gtest_main unless NO_MAIN is given (the executable has its own main).
#     RUN_WITH runs the executable through a wrapper command, which gets the
#     executable's path as its last argument (scripts/with-postgres.sh).

set(AMBREL_SOURCE_ROOT "${CMAKE_SOURCE_DIR}")

function(ambrel_library name)
  cmake_parse_arguments(ARG "HEADER_ONLY" "" "SRCS;DEPS" ${ARGN})
  set(target ambrel_${name})
  if(ARG_HEADER_ONLY)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${AMBREL_SOURCE_ROOT}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    target_compile_features(${target} INTERFACE cxx_std_20)
  else()
    add_library(${target} STATIC ${ARG_SRCS})
    target_include_directories(${target} PUBLIC "${AMBREL_SOURCE_ROOT}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    target_compile_features(${target} PUBLIC cxx_std_20)
  endif()
  add_library(ambrel::${name} ALIAS ${target})
endfunction()

function(ambrel_test name)
  if(NOT AMBREL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_MAIN" "WORKING_DIRECTORY" "SRCS;DEPS;LABELS;RUN_WITH" ${ARGN})
  add_executable(${name} ${ARG_SRCS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock)
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(workdir "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_WORKING_DIRECTORY)
    set(workdir "${ARG_WORKING_DIRECTORY}")
  endif()
  add_test(NAME ${name} COMMAND ${ARG_RUN_WITH} $<TARGET_FILE:${name}>
           WORKING_DIRECTORY "${workdir}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
