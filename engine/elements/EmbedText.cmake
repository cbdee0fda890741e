# SPDX-License-Identifier: LGPL-2.1-or-later
# Writes a C++ source that defines OSGK::Impl::<NAME> as the bytes of INPUT
# followed by a NUL: a text file of the source tree embedded at build time.
# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=symbol -P EmbedText.cmake
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n" bytes "${bytes}")
get_filename_component(source_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
  "// Made by the build from ${source_name}; do not edit.\n"
  "namespace OSGK {\nnamespace Impl {\n"
  "extern const char ${NAME}[] = {\n${bytes}'\\0'};\n"
  "} // namespace Impl\n} // namespace OSGK\n")
# An unchanged text leaves the source untouched, so nothing is rebuilt.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
