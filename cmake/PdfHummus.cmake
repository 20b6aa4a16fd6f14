# PDFHummus (the PDF writer of the report export) from the muhammara package that
# scripts/setup fetches into build-deps/: extracted at configure time and built
# as a static library against Debian's image, font and compression libraries,
# third-party code compiled without the project's warning flags.
set(VORAN_MUHAMMARA_TGZ ${CMAKE_SOURCE_DIR}/build-deps/muhammara-6.0.6.tgz)
if(NOT EXISTS ${VORAN_MUHAMMARA_TGZ})
  message(FATAL_ERROR "${VORAN_MUHAMMARA_TGZ} is missing: run scripts/setup")
endif()
set(VORAN_MUHAMMARA_DIR ${CMAKE_BINARY_DIR}/muhammara)
if(NOT EXISTS ${VORAN_MUHAMMARA_DIR}/package/src/deps/PDFWriter/PDFWriter.cpp)
  file(ARCHIVE_EXTRACT INPUT ${VORAN_MUHAMMARA_TGZ} DESTINATION ${VORAN_MUHAMMARA_DIR}
       PATTERNS package/src/deps/PDFWriter package/src/deps/LibAesgm)
endif()
set(VORAN_PDFHUMMUS_DEPS ${VORAN_MUHAMMARA_DIR}/package/src/deps)

find_package(Freetype REQUIRED)
find_package(TIFF REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)

file(GLOB VORAN_PDFHUMMUS_SOURCES ${VORAN_PDFHUMMUS_DEPS}/PDFWriter/*.cpp)
set(VORAN_AESGM_SOURCES aescrypt.c aeskey.c aes_modes.c aes_ni.c aestab.c)
list(TRANSFORM VORAN_AESGM_SOURCES PREPEND ${VORAN_PDFHUMMUS_DEPS}/LibAesgm/)
add_library(pdfhummus STATIC ${VORAN_PDFHUMMUS_SOURCES} ${VORAN_AESGM_SOURCES})
set_target_properties(pdfhummus PROPERTIES UNITY_BUILD OFF AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
target_compile_options(pdfhummus PRIVATE -w)
target_include_directories(pdfhummus SYSTEM PUBLIC ${VORAN_PDFHUMMUS_DEPS}/PDFWriter ${VORAN_PDFHUMMUS_DEPS}/LibAesgm)
target_link_libraries(pdfhummus PUBLIC Freetype::Freetype TIFF::TIFF PNG::PNG JPEG::JPEG ZLIB::ZLIB)
