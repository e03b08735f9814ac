# GoogleTest for the tests and the benchmark, as the targets gtest and
# gtest_main, from the first of: an installed package (find_package), the
# Debian source folder (script/bootstrap installs it), or a pinned release
# that is downloaded at configure time.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# With MSVC, GoogleTest built here takes the project's static runtime, not the DLL one.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)

set(SORELUNE_GTEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest's sources, if installed (Debian's googletest package)")
set(SORELUNE_GTEST_RELEASE 1.15.2)
set(SORELUNE_GTEST_URL
    https://github.com/google/googletest/releases/download/v${SORELUNE_GTEST_RELEASE}/googletest-${SORELUNE_GTEST_RELEASE}.tar.gz)
set(SORELUNE_GTEST_SHA256 7b42b4d6ed48810c5362c265a17faebe90dc2373c885e5216439d37927f02926)

find_package(GTest CONFIG QUIET)
if(GTest_FOUND)
  # An installed build keeps the runtime it was built with; for MSVC it
  # must be the static one (vcpkg: the x86-windows-static triplet).
  message(STATUS "GoogleTest: the installed package in ${GTest_DIR}")
  # Visible to every directory below this one.
  add_library(gtest ALIAS GTest::gtest)
  add_library(gtest_main ALIAS GTest::gtest_main)
else()
  if(EXISTS ${SORELUNE_GTEST_SOURCES}/CMakeLists.txt)
    message(STATUS "GoogleTest: the sources in ${SORELUNE_GTEST_SOURCES}")
    add_subdirectory(${SORELUNE_GTEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    message(STATUS "GoogleTest: release ${SORELUNE_GTEST_RELEASE}, downloaded from ${SORELUNE_GTEST_URL}")
    if(POLICY CMP0135)
      cmake_policy(SET CMP0135 NEW)  # extracted files get the time of extraction
    endif()
    include(FetchContent)
    FetchContent_Declare(googletest URL ${SORELUNE_GTEST_URL} URL_HASH SHA256=${SORELUNE_GTEST_SHA256})
    FetchContent_MakeAvailable(googletest)
  endif()
  set_target_properties(gtest gtest_main PROPERTIES MSVC_RUNTIME_LIBRARY "${CMAKE_MSVC_RUNTIME_LIBRARY}")
  # MinGW's win32 thread model (GCC 12) has no std::mutex, which only
  # GoogleTest's Notification needs; a Windows event serves instead.
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles("#include <mutex>\nstd::mutex m;\nint main() { m.lock(); m.unlock(); }"
                            SORELUNE_HAS_STD_MUTEX)
  if(NOT SORELUNE_HAS_STD_MUTEX)
    target_compile_definitions(gtest PUBLIC GTEST_HAS_NOTIFICATION_=1)
    target_compile_options(gtest PUBLIC -include ${CMAKE_CURRENT_LIST_DIR}/gtest_notification.h)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(gtest PUBLIC -static)
  endif()
endif()
