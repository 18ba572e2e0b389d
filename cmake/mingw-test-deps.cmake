# mingw-test-deps.cmake -- GoogleTest and Boost's headers for the cross-built tests
# Defines GTest::gtest, GTest::gtest_main and Boost::headers as the host's
# find_package would, from what Debian ships for the host.

set(VORELK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
set(VORELK_BOOST_HEADERS /usr/include/boost CACHE PATH "Boost headers (Debian package libboost-dev)")

if(NOT TARGET GTest::gtest_main)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${VORELK_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
endif()

if(NOT TARGET Boost::headers)
  # Only boost/ becomes visible: the host's /usr/include must not shadow the
  # cross compiler's own C and C++ headers.
  set(boost_root "${CMAKE_BINARY_DIR}/boost-include")
  file(MAKE_DIRECTORY "${boost_root}")
  file(CREATE_LINK "${VORELK_BOOST_HEADERS}" "${boost_root}/boost" SYMBOLIC)
  add_library(Boost::headers INTERFACE IMPORTED)
  set_target_properties(Boost::headers PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${boost_root}"
                                                  INTERFACE_INCLUDE_DIRECTORIES "${boost_root}")
endif()
