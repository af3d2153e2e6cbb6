# External libraries of the file layer: zlib for compressed archive entries, libcrypto for the
# archives' SHA-1 digests.
target_link_libraries(genericlib PUBLIC ZLIB::ZLIB OpenSSL::Crypto)

# The fuzz targets of the file layer (libFuzzer with -DZEPH_FUZZ=ON, else the seed driver).
if((ZEPH_FUZZ OR ZEPH_TESTS) AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/CMakeLists.txt)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../fuzz ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
endif()
