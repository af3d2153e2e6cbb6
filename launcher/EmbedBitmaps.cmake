# cmake -DINPUT_DIR=<folder> -DOUTPUT=<file.cpp> -P EmbedBitmaps.cmake
# Writes a C++ source holding every "<number>.png" of INPUT_DIR as a bitmap resource of that number:
# `g_vestibuleBitmaps[]` of {number, bytes, size} and `g_vestibuleBitmapCount`.
file(GLOB pngs "${INPUT_DIR}/*.png")
list(SORT pngs)
set(arrays "")
set(table "")
set(count 0)
foreach(png ${pngs})
  get_filename_component(number "${png}" NAME_WE)
  file(READ "${png}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n  " bytes "${bytes}")
  string(APPEND arrays "alignas(4) const unsigned char kBitmap${number}[] = {\n  ${bytes}\n};\n")
  string(APPEND table "  {${number}u, kBitmap${number}, ${size}},\n")
  math(EXPR count "${count} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT_DIR}; do not edit.\n"
  "#include <cstddef>\n"
  "struct VestibuleBitmapData { unsigned number; const unsigned char* bytes; size_t size; };\n"
  "extern const VestibuleBitmapData g_vestibuleBitmaps[];\n"
  "extern const size_t g_vestibuleBitmapCount;\n"
  "namespace {\n${arrays}}  // namespace\n"
  "const VestibuleBitmapData g_vestibuleBitmaps[] = {\n${table}};\n"
  "const size_t g_vestibuleBitmapCount = ${count};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
