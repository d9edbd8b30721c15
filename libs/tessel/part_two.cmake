# Tests, fuzzers and benchmarks of the compression, CRC, conversion, 64-bit
# and shift families (their sources are built into the library by the
# CMakeLists that includes this file).

set(TESSEL_SRC ${CMAKE_CURRENT_SOURCE_DIR}/src)

pelora_add_test(tessel_codec_tests
  SOURCES
    ${TESSEL_SRC}/codec/lz_pack_test.cpp
    ${TESSEL_SRC}/codec/huffman_pack_test.cpp
    ${TESSEL_SRC}/codec/weyl_code_test.cpp
  LIBS tessel_objects)

pelora_add_test(tessel_crc_tests
  SOURCES ${TESSEL_SRC}/crc/crc_test.cpp
  LIBS tessel_objects)

pelora_add_test(tessel_numeric_tests
  SOURCES ${TESSEL_SRC}/numeric/numeric_test.cpp
  LIBS tessel_objects)

# The same families through the real libtessel.so, as a caller binds them.
pelora_add_test(tessel_part_two_exports_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/part_two_exports_test.cpp
  LIBS tessel)
if(TARGET tessel_part_two_exports_tests)
  target_include_directories(tessel_part_two_exports_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include)
endif()

# The fuzzers compile the coders into themselves so that libFuzzer's coverage
# instrumentation reaches them.
set(TESSEL_LZ_SOURCES ${TESSEL_SRC}/codec/lz_compress.cpp ${TESSEL_SRC}/codec/lz_match_finder.cpp ${TESSEL_SRC}/codec/lz_expand.cpp)
set(TESSEL_HUFFMAN_SOURCES ${TESSEL_SRC}/codec/huffman_pack.cpp ${TESSEL_SRC}/codec/huffman_tree.cpp
  ${TESSEL_SRC}/codec/weyl_code.cpp)
pelora_add_fuzzer(tessel_lz_expand
  SOURCES ${TESSEL_SRC}/codec/lz_expand_fuzz.cpp ${TESSEL_LZ_SOURCES}
  CORPUS ${TESSEL_SRC}/codec/fuzz_corpus/lz_expand)
pelora_add_fuzzer(tessel_huffman_decode
  SOURCES ${TESSEL_SRC}/codec/huffman_decode_fuzz.cpp ${TESSEL_HUFFMAN_SOURCES}
  CORPUS ${TESSEL_SRC}/codec/fuzz_corpus/huffman_decode)
pelora_add_fuzzer(tessel_weyl_decode
  SOURCES ${TESSEL_SRC}/codec/weyl_decode_fuzz.cpp ${TESSEL_SRC}/codec/weyl_code.cpp
  CORPUS ${TESSEL_SRC}/codec/fuzz_corpus/weyl_decode)

find_package(ZLIB REQUIRED)
pelora_add_benchmark(tessel_codec_bench
  SOURCES ${TESSEL_SRC}/codec/codec_bench.cpp
  LIBS tessel_objects ZLIB::ZLIB)
pelora_add_benchmark(tessel_crc_bench
  SOURCES ${TESSEL_SRC}/crc/crc_bench.cpp
  LIBS tessel_objects)
