# Prueft, dass jedes Programm nach dem Aufloesen der Einbindungen fuer sich steht
# (so bekommt es D3DCompile unter Windows) und dann noch uebersetzt: ausgebreitet in
# einen fremden Ordner, dort ohne Suchpfade an glslang.
# Aufruf: cmake -DQUELLE=<effekte/shader> -DSKRIPT=<shader_ausbreiten.cmake> -DGLSLANG=<glslangValidator> -DAUSGABE=<ordner> -P
file(REMOVE_RECURSE "${AUSGABE}")
file(MAKE_DIRECTORY "${AUSGABE}")
file(GLOB programme "${QUELLE}/*.hlsl")
list(LENGTH programme anzahl)
if(NOT anzahl EQUAL 11)
  message(FATAL_ERROR "11 Programme erwartet, gefunden: ${anzahl}")
endif()
foreach(programm IN LISTS programme)
  get_filename_component(name "${programm}" NAME_WE)
  set(ziel "${AUSGABE}/${name}.hlsl")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DEINGABE=${programm} -DAUSGABE=${ziel} -P "${SKRIPT}"
                  RESULT_VARIABLE ergebnis)
  if(NOT ergebnis EQUAL 0)
    message(FATAL_ERROR "${name}: Ausbreiten gescheitert")
  endif()
  file(READ "${ziel}" text)
  if(text MATCHES "#[ \t]*include")
    message(FATAL_ERROR "${name}: Einbindung nicht aufgeloest")
  endif()
  if(name STREQUAL "voll_vs")
    set(stufe vert)
  else()
    set(stufe frag)
  endif()
  execute_process(COMMAND "${GLSLANG}" -D -V -S ${stufe} -e haupt -o "${AUSGABE}/${name}.spv" "${name}.hlsl"
                  WORKING_DIRECTORY "${AUSGABE}" RESULT_VARIABLE ergebnis OUTPUT_VARIABLE meldung ERROR_VARIABLE meldung)
  if(NOT ergebnis EQUAL 0)
    message(FATAL_ERROR "${name}: ausgebreitet nicht uebersetzbar: ${meldung}")
  endif()
endforeach()
