# vexlor_incrusta_textos(<target> <namespace> <file>...)
# Compiles text files (SQL scripts and the like) into <target>: a generated
# header "<target>_textos.h" declares
#   std::string_view <namespace>::texto(std::string_view nombreArchivo);
# which returns the file's bytes (empty when there is no such file), and
#   const std::vector<std::string_view>& <namespace>::nombres();
# listing the embedded file names in the given order.
function(vexlor_incrusta_textos target espacio)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/textos_${target})
  set(cabecera ${dir}/${target}_textos.h)
  set(fuente ${dir}/${target}_textos.cpp)
  set(archivos "")
  foreach(f ${ARGN})
    get_filename_component(abs ${f} ABSOLUTE)
    list(APPEND archivos ${abs})
  endforeach()
  # The file list travels as one argument separated by "|": a ";" would split
  # it into shell commands.
  string(REPLACE ";" "|" lista "${archivos}")
  add_custom_command(
    OUTPUT ${cabecera} ${fuente}
    COMMAND ${CMAKE_COMMAND} -DESPACIO=${espacio} -DCABECERA=${cabecera} -DFUENTE=${fuente}
            "-DARCHIVOS=${lista}" -P ${PROJECT_SOURCE_DIR}/cmake/GeneraTextos.cmake
    DEPENDS ${archivos} ${PROJECT_SOURCE_DIR}/cmake/GeneraTextos.cmake
    COMMENT "Incrustando textos en ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${fuente} ${cabecera})
  target_include_directories(${target} PUBLIC ${dir})
endfunction()
