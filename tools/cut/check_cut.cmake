# Checks of tolva-cut: two runs with one seed write identical maps and report
# the piece count and the total time; bad arguments and pictures fail with a
# message and a non-zero exit.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${PICTURE} 360 270 ${WORK}/picture.png RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tolva-test-picture failed: ${rc}")
endif()

foreach(run a b)
  execute_process(COMMAND ${CUT} ${WORK}/picture.png --style 6 --level 3 --border 1 --rotate 1 --emboss 2
                          --seed 42 --out ${WORK}/${run}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cut ${run} failed (${rc}): ${err}")
  endif()
  if(NOT out MATCHES "\npieces: [0-9]+\n" OR NOT out MATCHES "\ntotal: [0-9]+\\.[0-9][0-9][0-9] s\n")
    message(FATAL_ERROR "cut ${run} reported no piece count or total:\n${out}")
  endif()
  foreach(f map.png reassembled.png)
    if(NOT EXISTS ${WORK}/${run}/${f})
      message(FATAL_ERROR "cut ${run} wrote no ${f}")
    endif()
  endforeach()
endforeach()
file(SHA256 ${WORK}/a/map.png map_a)
file(SHA256 ${WORK}/b/map.png map_b)
if(NOT map_a STREQUAL map_b)
  message(FATAL_ERROR "two cuts with the same seed wrote different maps")
endif()

file(WRITE ${WORK}/broken.png "not a picture")
foreach(args "${WORK}/missing.png" "${WORK}/broken.png" "${WORK}/picture.png;--style;7"
        "${WORK}/picture.png;--level;x" "${WORK}/picture.png;--frobnicate" "--style;4")
  execute_process(COMMAND ${CUT} ${args} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(rc EQUAL 0 OR NOT err MATCHES "tolva-cut: ")
    message(FATAL_ERROR "tolva-cut ${args} did not fail with a message (${rc}): ${err}")
  endif()
endforeach()
