# libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer. Built only with
# -DVELLORAN_FUZZ=ON and clang; CI neither builds nor runs them. Each target compiles the code
# it tests from source, so that code is instrumented too. Run one, for example:
#   build-fuzz/tests/fuzz/fuzz_format_description -max_total_time=600 \
#       tests/fuzz/corpus/format_description
# Every crashing input is kept in tests/fuzz/regressions/<target>/, which the ordinary test
# suite replays (tests/fuzz_regressions).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VELLORAN_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
endif()

set(VELLORAN_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VELLORAN_FUZZ_FLAGS
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
file(GLOB VELLORAN_FUZZ_DESCRIPTIONS ${CMAKE_SOURCE_DIR}/src/descriptions/*.cpp)

function(velloran_fuzz_target name entry)
  add_executable(${name} ${VELLORAN_FUZZ_DIR}/FuzzMain.cpp ${VELLORAN_FUZZ_DIR}/FuzzText.cpp
    ${ARGN})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
  target_compile_definitions(${name} PRIVATE VELLORAN_FUZZ_ENTRY=${entry})
  target_compile_options(${name} PRIVATE ${VELLORAN_FUZZ_FLAGS})
  target_link_options(${name} PRIVATE ${VELLORAN_FUZZ_FLAGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${VELLORAN_FUZZ_DIR}
    ${VELLORAN_GENERATED_INCLUDE})
  target_link_libraries(${name} PRIVATE Qt6::Core)
endfunction()

velloran_fuzz_target(fuzz_descriptions_file FuzzDescriptionsFile
  ${VELLORAN_FUZZ_DIR}/DescriptionsFileTarget.cpp ${VELLORAN_FUZZ_DESCRIPTIONS})
velloran_fuzz_target(fuzz_format_description FuzzFormatDescription
  ${VELLORAN_FUZZ_DIR}/FormatDescriptionTarget.cpp ${VELLORAN_FUZZ_DESCRIPTIONS})
velloran_fuzz_target(fuzz_quote_sql_string FuzzQuoteSqlString
  ${VELLORAN_FUZZ_DIR}/QuoteSqlStringTarget.cpp ${VELLORAN_FUZZ_DESCRIPTIONS})
velloran_fuzz_target(fuzz_scrambler FuzzScrambler
  ${VELLORAN_FUZZ_DIR}/ScramblerTarget.cpp ${CMAKE_SOURCE_DIR}/src/app/SimpleCrypt.cpp)
velloran_fuzz_target(fuzz_html_writer FuzzHtmlWriter
  ${VELLORAN_FUZZ_DIR}/HtmlWriterTarget.cpp ${CMAKE_SOURCE_DIR}/src/generate/html/HtmlWriter.cpp
  ${CMAKE_SOURCE_DIR}/src/generate/HtmlFrame.cpp ${CMAKE_SOURCE_DIR}/src/catalog/Kinds.cpp
  ${VELLORAN_FUZZ_DESCRIPTIONS})
velloran_fuzz_target(fuzz_schema_json FuzzSchemaJson
  ${VELLORAN_FUZZ_DIR}/SchemaJsonTarget.cpp ${CMAKE_SOURCE_DIR}/src/generate/SchemaJson.cpp
  ${CMAKE_SOURCE_DIR}/src/generate/SchemaJsonCheck.cpp ${CMAKE_SOURCE_DIR}/src/catalog/Kinds.cpp)
