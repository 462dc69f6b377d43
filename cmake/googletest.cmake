# GoogleTest for a cross build: the host's libgtest-dev is built for the
# host's CPU, so the tests' copy is built here, for the target, from the
# sources Debian's googletest package installs. Nothing is downloaded.
set(QUELP_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for building it for the target")
if(NOT EXISTS ${QUELP_GTEST_SOURCE}/CMakeLists.txt)
  return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# GoogleTest is built with its own flags: the project's warnings are for
# the project's code.
get_directory_property(quelp_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${QUELP_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${quelp_options}")
set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
set(GTest_FOUND TRUE)
